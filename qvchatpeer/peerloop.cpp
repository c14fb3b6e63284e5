/*
 * Runs a small TCP server in one thread around a single poll call. Each turn takes a new
 * connection, reads standard input, receives from the clients, then writes what is queued and
 * removes closed clients. Data for a client goes through queue into its pending buffer, and flush
 * sends as much as the socket takes. Errors only mark a client as closed; its descriptor is closed
 * at the end of the turn, so the client list and the poll array stay in step.
 */
#include "peerloop.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <list>
#include <string>
#include <vector>

namespace {

// A client that stops reading is dropped once this much waits for it.
constexpr size_t kMaxPending = 64u * 1024 * 1024;

// The signal handler does nothing but set this flag. The signal interrupts poll, the loop
// continues on EINTR and then sees the flag.
volatile std::sig_atomic_t g_stop = 0;
void onStop(int) { g_stop = 1; }

struct Client {
    int fd = -1;
    std::string pending; // bytes not yet written
    bool closed = false;
};

// Adds the flag to the existing ones. With a blocking socket, one slow client would hold up the
// loop for all.
void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

int listenOn(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never beyond this computer
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    setNonBlocking(fd);
    return fd;
}

// Asks the socket for its port, because with port 0 the system chose one that the options do not
// tell.
int boundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

// Takes the whole block or none. With 64 MiB (67108864 bytes) as the limit, 67108000 waiting bytes
// and 1000 new ones make 67109000, so the client is marked closed and nothing is added.
void queue(Client &client, const char *data, size_t size)
{
    if (client.closed)
        return;
    if (client.pending.size() + size > kMaxPending) {
        client.closed = true;
        return;
    }
    client.pending.append(data, size);
}

// A send may take only part of the data: of 100 bytes with 60 accepted, 40 stay at the front for
// the next round. When the socket is full the rest waits until poll reports it writable.
void flush(Client &client)
{
    while (!client.closed && !client.pending.empty()) {
        const ssize_t n = ::send(client.fd, client.pending.data(), client.pending.size(), MSG_NOSIGNAL);
        if (n > 0) {
            client.pending.erase(0, size_t(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            client.closed = true;
        }
    }
}

} // namespace

int runPeer(const PeerOptions &options)
{
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);

    const int listener = listenOn(options.port);
    if (listener < 0) {
        std::fprintf(stderr, "qvchatpeer: cannot listen on 127.0.0.1:%d: %s\n", options.port, std::strerror(errno));
        return 1;
    }
    FILE *log = nullptr;
    if (!options.logFile.empty()) {
        log = std::fopen(options.logFile.c_str(), "ab");
        if (!log) {
            std::fprintf(stderr, "qvchatpeer: cannot open %s: %s\n", options.logFile.c_str(), std::strerror(errno));
            ::close(listener);
            return 1;
        }
    }
    std::printf("PORT %d\n", boundPort(listener));
    // A program that reads the port through a pipe would otherwise wait, since output to a pipe is
    // buffered.
    std::fflush(stdout);

    std::list<Client> clients;
    bool stdinOpen = true;
    std::string stdinLine;
    std::vector<char> buffer(64 * 1024);
    int exitCode = 0;

    while (!g_stop) {
        // The array is rebuilt each turn in a fixed order: listener, standard input while it is
        // open, then the clients in list order. The first client is therefore at index 2, or at 1
        // once standard input has closed.
        std::vector<pollfd> fds;
        fds.push_back({listener, POLLIN, 0});
        if (stdinOpen)
            fds.push_back({STDIN_FILENO, POLLIN, 0});
        const size_t firstClient = fds.size();
        // Writability is asked for only while bytes wait. An idle socket is nearly always
        // writable, so poll would otherwise return at once and the loop would spin.
        for (const Client &client : clients)
            fds.push_back({client.fd, short(POLLIN | (client.pending.empty() ? 0 : POLLOUT)), 0});

        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("qvchatpeer: poll");
            exitCode = 1;
            break;
        }

        if (fds[0].revents & POLLIN) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd >= 0) {
                setNonBlocking(fd);
                // Appended at the end, so the clients polled in this turn keep their positions.
                clients.push_back({fd, {}, false});
            }
        }

        // Any event counts, because a closed pipe may report only a hang-up; the read then returns
        // 0 and standard input is no longer polled.
        if (stdinOpen && fds[1].revents) {
            const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
            if (n <= 0 && !(n < 0 && errno == EINTR)) {
                stdinOpen = false;
                if (options.exitOnStdinEof)
                    break;
            } else if (n > 0) {
                // A read can end in the middle of a line. From "ab" newline "cd" the client gets
                // ab, and cd waits here for its line end.
                stdinLine.append(buffer.data(), size_t(n));
                size_t end;
                while ((end = stdinLine.find('\n')) != std::string::npos) {
                    std::string line = stdinLine.substr(0, end);
                    stdinLine.erase(0, end + 1);
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    const std::string bytes = unescapeLine(line);
                    for (Client &client : clients)
                        queue(client, bytes.data(), bytes.size());
                }
            }
        }

        size_t index = firstClient;
        for (Client &client : clients) {
            if (index >= fds.size())
                break; // accepted in this turn: polled next time
            const short events = fds[index++].revents;
            // A hang-up or an error is also handled by reading, which first delivers data still in
            // the socket and then gives the end or the error.
            if (events & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(client.fd, buffer.data(), buffer.size(), 0);
                if (n > 0) {
                    if (log) {
                        std::fwrite(buffer.data(), 1, size_t(n), log);
                        std::fflush(log);
                    }
                    if (options.echo)
                        queue(client, buffer.data(), size_t(n));
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    client.closed = true;
                }
            }
        }
        // Sends at once what this turn has queued, without waiting for another poll. It also goes
        // through the clients that had no event, since a line from standard input is for all of
        // them.
        for (Client &client : clients)
            flush(client);
        for (auto it = clients.begin(); it != clients.end();) {
            if (it->closed) {
                ::close(it->fd);
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
    }

    for (Client &client : clients)
        ::close(client.fd);
    ::close(listener);
    if (log)
        std::fclose(log);
    return exitCode;
}
