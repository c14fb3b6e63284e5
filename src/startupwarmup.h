#pragma once

#include <future>
#include <thread>

// Process-wide preparations that take long and that the first window needs,
// done on two threads of their own while start-up does its own work.
// One readies the HTTP library (the first request comes soon) and, once the
// application object exists, Qt's list of picture formats. The other starts
// fontconfig at once, fills Qt's font database as soon as the application
// object exists (beside the refresh and synchronisation of a remembered
// session), and adds the product's font, so that the windows look alike
// wherever they run, once the first window is on the screen, where it no
// longer holds that window up.
class StartupWarmup final {
public:
    // Starts both threads at once.
    StartupWarmup();
    // The application object exists: Qt's part can begin.
    void applicationReady();
    // Waits until the font database is filled; windows are made after that.
    void waitForFonts();
    // The first window is on the screen: the product's font is added.
    void addProductFont();
    // Tells the threads whatever they have not been told (so that they end)
    // and waits for them. Runs before the application object goes away.
    void finish();
    ~StartupWarmup();

    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

private:
    void runHttpAndPictures();
    void runFonts();

    std::promise<bool> m_application;
    std::shared_future<bool> m_applicationCame;
    std::promise<bool> m_productFont;
    bool m_applicationTold = false;
    bool m_productFontTold = false;
    std::promise<void> m_fontsFilled;
    std::shared_future<void> m_fontsReady;
    std::thread m_http;
    std::thread m_fonts;
};
