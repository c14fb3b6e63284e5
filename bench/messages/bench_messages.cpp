// Messages benchmarks:
//  (a) a local server floods a chat pane with 64 MiB as fast as it can: peak
//      resident memory growth and the longest stall of the event loop;
//  (b) the expression panel with an album of 500 expressions, a cold picture
//      cache and the service delaying pictures and animations by 200 ms: time
//      until the panel is shown, and until every still has arrived.
#include "benchmemory.h"

#include "chatpeer.h"
#include "devserver.h"
#include "signin.h"
#include "tempinstallation.h"

#include "base/globalconst.h"
#include "controller/message/artpictures.h"
#include "controller/message/getallart.h"
#include "controller/message/uartistsform.h"
#include "controller/message/uchatform.h"
#include "lib/qvhttp.h"
#include "model/sys/sqlitepicturestore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <vector>
#include <cstdio>
#include <thread>

namespace {

double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// Processor time of the calling thread alone, so two readings can be compared only when taken on
// the same thread. Time spent waiting does not count.
double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The least the server sends; it finishes the chunk in which this is reached.
constexpr qint64 kFloodBytes = 64LL * 1024 * 1024;
constexpr double kMemoryTargetMb = 150;
constexpr qint64 kStallTargetMs = 200;
constexpr double kPanelTargetS = 0.5;

// A blocking TCP server on its own thread that sends `bytes` and then closes.
class Flooder final {
public:
    // Binds to port 0 of the loopback address, so the system picks a free port, which
    // getsockname() then reads back. On failure the destructor still closes the socket.
    bool listen()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_fd, 1) != 0)
            return false;
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        return true;
    }
    // Stays 0 until listen() has succeeded.
    quint16 port() const { return m_port; }
    void start()
    {
        // The thread works on this object, so the object must stay in place until the destructor
        // has joined it.
        m_thread = std::thread([this] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            // Text of every width: ASCII, two-, three- and four-byte characters.
            QByteArray chunk;
            // The phrase takes 21 bytes in UTF-8, so the chunk stops at 3,121 copies or 65,541
            // bytes. It takes 1,024 such chunks to pass 64 MiB, 5,120 bytes more than asked for.
            while (chunk.size() < 64 * 1024)
                chunk += QStringLiteral("flood 洪水 ü 😀 ").toUtf8();
            qint64 sent = 0;
            while (sent < kFloodBytes) {
                // Whole chunks, so the stream ends on a whole character.
                qint64 at = 0;
                while (at < chunk.size()) {
                    // send() may take only part of the data, so the loop goes on from where it
                    // stopped. MSG_NOSIGNAL turns a closed peer into an error instead of a signal
                    // that would end the benchmark.
                    const ssize_t n = ::send(client, chunk.constData() + at, size_t(chunk.size() - at), MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    at += n;
                }
                // An unfinished chunk means the connection failed; the part already sent is not
                // counted.
                if (at < chunk.size())
                    break;
                sent += at;
            }
            // Stored before m_done, so whoever sees the flood finished also sees its total.
            m_sent = sent;
            m_done = true;
            ::close(client);
        });
    }
    ~Flooder()
    {
        // Joined before the listening socket is closed, because the thread may still be using it.
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Written by the sending thread and read by the main thread, hence atomic.
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_sent{0};

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// True when both the memory and the stall target are met; false also when the server could not
// listen. The event loop runs on this thread, so the ticker measures the same loop that feeds the
// pane.
bool floodBenchmark()
{
    std::printf("\n(a) a chat pane flooded with %lld MiB\n", kFloodBytes / (1024 * 1024));
    TempInstallation install;
    QDir::setCurrent(install.path());
    QDir().mkpath(QStringLiteral("data/u10001"));
    globalconst().resetToBuiltins();
    globalconst().set("CURRENT_USER_USERID", "10001");
    globalconst().set("PLATFORM_CODE", "QV");
    globalconst().set("DEV_ENV", true);
    globalconst().set("QV_DEV_SERVER", "http://127.0.0.1:9/");

    Flooder flooder;
    if (!flooder.listen())
        return false;
    // The port is known only after listen(), and it has to be in the registry before the pane is
    // made.
    globalconst().set("QV_CHAT_PORT", QString::number(flooder.port()));
    flooder.start();

    auto *pane = new UchatForm(QStringLiteral("1"), QStringLiteral("bench"));
    pane->show();
    QCoreApplication::processEvents();

    // The pane is already shown, so its own memory is part of the start value and the growth comes
    // from the messages.
    resetPeak();
    const qint64 before = currentMemory();
    // On a loaded machine the loop also waits for a processor: the main
    // thread's own processor time in the longest stall tells the two apart.
    qint64 longestStall = 0;
    double longestStallCpuMs = 0;
    std::vector<qint64> stalls;
    QElapsedTimer sinceTick;
    sinceTick.start();
    double cpuAtTick = threadCpuMs();
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // What goes beyond the 5 ms interval is the stall: 85 ms since the last tick count as 80.
        const qint64 stall = sinceTick.elapsed() - 5;
        const double cpu = threadCpuMs();
        if (stall > longestStall) {
            longestStall = stall;
            // Processor time over the same gap; far less than the stall means the thread was
            // mostly waiting.
            longestStallCpuMs = cpu - cpuAtTick;
        }
        if (stall > 50)
            stalls.push_back(stall);
        // Both starting points move on with every tick, so each gap is judged by itself.
        cpuAtTick = cpu;
        sinceTick.restart();
    });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    // Over when rows have arrived, nothing is left unread, the server has sent everything and the
    // connection has closed. The row count keeps a connection not yet open from passing for a
    // finished one.
    const auto floodOver = [&] {
        QListWidget *list = pane->messageList();
        return list->count() > 0 && pane->connection()->bytesAvailable() == 0 && flooder.m_done
               && pane->connection()->state() != QAbstractSocket::ConnectedState;
    };
    // Gives up after ten minutes, so a flood that never finishes cannot hang the run.
    while (!floodOver() && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Let the last rows of the final arrival come in.
    QElapsedTimer settle;
    settle.start();
    // The ticker is still running here, so stalls while the last rows come in count as well.
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ticker.stop();
    // Includes the half second of settling above.
    const double seconds = clock.elapsed() / 1000.0;
    const qint64 growth = peakMemory() - before;
    std::printf("  received %.1f MiB in %.2f s, %d rows kept\n", mb(flooder.m_sent), seconds,
                pane->messageList()->count());
    std::printf("  memory growth         %.1f MB (target < %.0f MB)  %s\n", mb(growth), kMemoryTargetMb,
                mb(growth) < kMemoryTargetMb ? "ok" : "MISSED");
    std::printf("  longest loop stall    %lld ms (target <= %lld ms)  %s\n", longestStall, kStallTargetMs,
                longestStall <= kStallTargetMs ? "ok" : "MISSED");
    std::sort(stalls.begin(), stalls.end());
    std::printf("  (the main thread ran %.0f ms of it; %zu stalls over 50 ms, median of those %lld ms)\n",
                longestStallCpuMs, stalls.size(), stalls.empty() ? 0LL : static_cast<long long>(stalls[stalls.size() / 2]));
    // Deleted before the server object, whose destructor waits for the sending thread; if the
    // flood was given up, that thread can end only once the connection is gone.
    delete pane;
    GetAllArt::shutdown();
    return mb(growth) < kMemoryTargetMb && longestStall <= kStallTargetMs;
}

// True when the panel was exposed within its target. How long the stills take is printed but does
// not decide.
bool panelBenchmark()
{
    std::printf("\n(b) the expression panel: an album of 500, cold cache, pictures delayed by 200 ms\n");
    DevServer server;
    if (!server.start()) {
        std::fprintf(stderr, "bench_messages: %s\n", qPrintable(server.errorString()));
        return false;
    }
    TempInstallation install;
    QDir::setCurrent(install.path());
    QDir().mkpath(QStringLiteral("data/u10001/mypic"));
    QDir().mkpath(QStringLiteral("data/u10001/myart"));
    signInAs(server);
    // The installation is new, so the cache starts empty.
    CQvHttp::init_cache(std::make_unique<SqlitePictureStore>(install.filePath(QStringLiteral("data/qvpic"))));
    // Album 1 grows to 500 expressions (not measured).
    for (int i = 0; i < 500 - 12; ++i) {
        // The ids b0 to b487 are 488 new records beside the 12 the album starts with. Their
        // picture paths lie under /exp/v1/stills, so the delay set below applies to them.
        const QString id = QStringLiteral("b%1").arg(i);
        server.putRecord("expressions",
                         QJsonObject{{"id", id}, {"album_id", "1"}, {"img_s_url", "/exp/v1/stills/" + id}});
    }
    DevServerFault slow;
    slow.delayMs = 200;
    for (const char *path : {"/exp/v1/stills", "/exp/v1/portraits", "/stg/v1/expressions"})
        server.setFault(QString::fromLatin1(path), slow);

    QElapsedTimer clock;
    clock.start();
    auto *panel = new UartistsForm;
    panel->show();
    // Runs the event loop until the window is exposed or five seconds have passed. The result is
    // part of the verdict, so a panel that never appears cannot pass.
    const bool exposed = QTest::qWaitForWindowExposed(panel, 5000);
    const double shown = clock.elapsed() / 1000.0;
    int cells = 0;
    // Only labels count as cells; an item without a widget gives null, which the cast passes on.
    for (int i = 0; i < panel->grid()->count(); ++i)
        cells += qobject_cast<QLabel *>(panel->grid()->itemAt(i)->widget()) ? 1 : 0;
    const auto stillsIn = [&] {
        int n = 0;
        for (int i = 0; i < panel->grid()->count(); ++i) {
            auto *cell = qobject_cast<QLabel *>(panel->grid()->itemAt(i)->widget());
            // A cell without the property, or with an empty picture in it, yields a null pixmap
            // and counts as still waiting.
            n += cell && !cell->property("pix").value<QPixmap>().isNull() ? 1 : 0;
        }
        return n;
    };
    // Gives up after two minutes; the count printed below then stays short of the number of cells.
    while (stillsIn() < cells && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double stills = clock.elapsed() / 1000.0;
    std::printf("  %d cells; panel shown %.3f s (target <= %.1f s)  %s\n", cells, shown, kPanelTargetS,
                exposed && shown <= kPanelTargetS ? "ok" : "MISSED");
    std::printf("  all %d stills in after %.2f s (in the background)\n", stillsIn(), stills);
    delete panel;
    GetAllArt::shutdown();
    // Waits for the background picture work, so that none of it is left when the service and the
    // temporary installation are destroyed on return.
    ArtPictures::instance()->waitForDone();
    return exposed && shown <= kPanelTargetS;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both parts change into a temporary installation of their own, so the starting folder is
    // noted and restored after each.
    const QString start = QDir::currentPath();
    bool ok = floodBenchmark();
    QDir::setCurrent(start);
    // With &= the second part runs even when the first has missed its targets.
    ok &= panelBenchmark();
    QDir::setCurrent(start);
    return ok ? 0 : 1;
}
