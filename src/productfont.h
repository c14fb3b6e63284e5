#pragma once

#include <future>
#include <thread>

// The product's font, so that the windows look alike wherever they run.
// Getting it ready takes longer than anything else at start-up: fontconfig
// reads its configuration and caches, Qt fills its font database from them,
// and the large font file is read and added. All of it runs on a thread of
// its own: fontconfig from the start of the process, Qt's part as soon as the
// application object exists, beside the refresh and synchronisation of a
// remembered session.
class ProductFont final {
public:
    // Starts fontconfig at once.
    ProductFont();
    // Lets the thread go on once the application object exists.
    void applicationReady();
    // Waits until the font is in place (or could not be added).
    void wait();
    // Waits for the thread; when the application object never came, the
    // thread is told so and ends without Qt's part.
    ~ProductFont();

    ProductFont(const ProductFont &) = delete;
    ProductFont &operator=(const ProductFont &) = delete;

private:
    void run();

    std::promise<bool> m_application;
    bool m_applicationTold = false;
    std::promise<void> m_done;
    std::shared_future<void> m_ready;
    std::thread m_thread;
};
