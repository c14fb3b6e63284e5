#pragma once

#include <future>
#include <thread>

// Process-wide preparations that take long and that the first window needs,
// done on threads of their own while start-up does its own work: the HTTP
// library's set-up (on a short thread of its own, for the first request is
// soon) and fontconfig from the start of the process; Qt's font
// database and its list of picture formats as soon as the application object
// exists (beside the refresh and synchronisation of a remembered session);
// and the product's font, so that the windows look alike wherever they run,
// once the first window is on the screen, where it no longer holds that
// window up.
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
    // Tells the font thread whatever it has not been told (so that it ends)
    // and waits for both threads. Runs before the application object goes away.
    void finish();
    ~StartupWarmup();

    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

private:
    void runFonts();

    std::promise<bool> m_application;
    std::promise<bool> m_productFont;
    bool m_applicationTold = false;
    bool m_productFontTold = false;
    std::promise<void> m_fontsFilled;
    std::shared_future<void> m_fontsReady;
    std::thread m_http;
    std::thread m_fonts;
};
