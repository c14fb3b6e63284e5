// qvdevserver: the client's local development service. See usageText().

#include "contactroutes.h"
#include "httpserver.h"
#include "options.h"
#include "routes.h"
#include "service.h"
#include "store.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

// Lets detached threads stop a server that may already be gone. They share it through a
// shared_ptr, so it outlives main()'s locals, while the server pointer inside is cleared before
// the server is destroyed.
class Stopper final {
public:
    explicit Stopper(RecordingServer &server) : m_server(&server) {}
    void stop()
    {
        // Held during the whole stop, so forget() waits for one in progress and the server cannot
        // be destroyed in the middle of it.
        const std::lock_guard<std::mutex> lock(m_guard);
        if (m_server)
            m_server->stop();
    }
    void forget()
    {
        const std::lock_guard<std::mutex> lock(m_guard);
        m_server = nullptr;
    }

private:
    std::mutex m_guard;
    RecordingServer *m_server;
};

} // namespace

int main(int argc, char **argv)
{
    bool help = false;
    std::string error;
    const std::optional<Options> options = parseOptions(argc, argv, &help, &error);
    if (help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    // Status 2 means bad options; failures to start return 1.
    if (!options) {
        std::fprintf(stderr, "qvdevserver: %s\n\n%s", error.c_str(), usageText());
        return 2;
    }

    // Termination requests are taken by one thread, which stops the server;
    // every other thread inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the first thread is created: sigwait() needs the signals blocked in every
    // thread, or one of them could take the default action and end the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // SSL_write() sends without MSG_NOSIGNAL, so a client that hangs up would otherwise kill the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    // Declared before the server and the service, so it is destroyed after both.
    std::unique_ptr<Store> store;
    try {
        store = std::make_unique<Store>(options->dbPath);
        seedDemo(*store);
        seedExpressions(*store);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvdevserver: cannot open the store %s: %s\n", options->dbPath.c_str(), e.what());
        return 1;
    }

    SSL_CTX *tls = nullptr;
    if (options->https) {
        tls = makeTlsContext(options->certFile, options->keyFile, &error);
        if (!tls) {
            std::fprintf(stderr, "qvdevserver: %s\n", error.c_str());
            return 1;
        }
    }
    // Takes over the context, which is why the early return below does not free it.
    RecordingServer http(tls);
    http.set_payload_max_length(256u * 1024 * 1024);
    Service service(http, *store, *options);
    registerSsoRoutes(service);
    registerMeetingRoutes(service);
    registerReservationRoutes(service);
    registerAvatarRoutes(service);
    registerExpressionRoutes(service);
    registerDriveRoutes(service);
    registerContactsRoutes(service);
    if (options->largeAccount)
        generateLargeAccount(*store);
    if (options->touchLargeAccount)
        touchLargeAccount(*store);
    service.finish();

    // Port 0 lets the system choose. A fixed port that is taken turns into -1, so both ways fail
    // through the same check.
    int port = options->port;
    if (port == 0)
        port = http.bind_to_any_port("127.0.0.1");
    else if (!http.bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "qvdevserver: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }
    std::printf("PORT %d\n", port);
    // Output to a pipe is buffered, and a parent process waiting for the port would not see the
    // line without the flush.
    std::fflush(stdout);

    // The threads that stop the server may still wake after it has stopped
    // and is gone (a signal, then standard input closing): they stop it only
    // while it is there.
    const auto stopper = std::make_shared<Stopper>(http);
    std::thread([stopper, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        stopper->stop();
    }).detach();
    if (options->exitOnStdinEof) {
        std::thread([stopper] {
            char buf[256];
            // Input is discarded; end of file and a read error both end the loop.
            while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
            }
            stopper->stop();
        }).detach();
    }

    http.listen_after_bind();
    // Has to run before `http` is destroyed on return.
    stopper->forget();
    return 0;
}
