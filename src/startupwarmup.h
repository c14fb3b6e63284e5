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
    // A yes or no the thread waits for, given at most once.
    struct Answer {
        std::promise<bool> promise;
        std::future<bool> future = promise.get_future(); // the thread's side
        bool given = false;
        void give(bool yes)
        {
            if (!given) {
                given = true;
                promise.set_value(yes);
            }
        }
    };

    void run();

    Answer m_application;
    Answer m_productFont;
    std::promise<void> m_fontsFilled;
    std::future<void> m_fontsReady = m_fontsFilled.get_future();
    std::thread m_thread;
};
