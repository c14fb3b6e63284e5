#pragma once

#include <future>
#include <thread>

// The product's font, so that the windows look alike wherever they run.
// Getting fonts ready takes longer than anything else at start-up: fontconfig
// reads its configuration and caches, Qt fills its font database from them,
// and the large font file is read and added. All of it runs on a thread of
// its own: fontconfig from the start of the process, the database as soon as
// the application object exists (beside the refresh and synchronisation of a
// remembered session), and the font file once the first window is on the
// screen, where it no longer holds that window up.
class ProductFont final {
public:
    // Starts fontconfig at once.
    ProductFont();
    // The application object exists: the database is filled.
    void applicationReady();
    // Waits until the database is filled; windows are made after that.
    void waitForDatabase();
    // The first window is on the screen: the font file is added.
    void addFont();
    // Tells the thread whatever it has not been told (so that it ends) and
    // waits for it. Runs before the application object goes away.
    void finish();
    ~ProductFont();

    ProductFont(const ProductFont &) = delete;
    ProductFont &operator=(const ProductFont &) = delete;

private:
    void run();

    std::promise<bool> m_application;
    std::promise<bool> m_font;
    bool m_applicationTold = false;
    bool m_fontTold = false;
    std::promise<void> m_filled;
    std::shared_future<void> m_databaseFilled;
    std::thread m_thread;
};
