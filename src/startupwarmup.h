#pragma once

#include <future>
#include <thread>

// Process-wide preparations that take long and that the first window needs,
// done on a thread of their own while start-up does its own work: fontconfig
// from the start of the process; Qt's font database and its list of picture
// formats as soon as the application object exists (beside the refresh and
// synchronisation of a remembered session); and the product's font, so that
// the windows look alike wherever they run, once the first window is on the
// screen, where it no longer holds that window up. One thread only: on two
// cores a second one slowed start-up's own work more than it saved.
class StartupWarmup final {
public:
    // Starts at once.
    StartupWarmup();
    // The application object exists: Qt's part can begin.
    void applicationReady();
    // Waits until the font database is filled; windows are made after that.
    void waitForFonts();
    // The first window is on the screen: the product's font is added.
    void addProductFont();
    // Tells the thread whatever it has not been told (so that it ends) and
    // waits for it. Runs before the application object goes away.
    void finish();
    ~StartupWarmup();

    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

private:
    void run();

    std::promise<bool> m_application;
    std::promise<bool> m_productFont;
    bool m_applicationTold = false;
    bool m_productFontTold = false;
    std::promise<void> m_fontsFilled;
    std::shared_future<void> m_fontsReady;
    std::thread m_thread;
};
