/*
 * Serves one connection at a time on the calling httplib worker thread, plain or over TLS, and
 * records the request bytes as httplib reads them. process_and_close_socket() makes the handshake,
 * then runs the requests of the connection through one ConnectionStream, which appends to a
 * RawRequest on its stack. Code running inside a request reaches that record through
 * currentRawRequest() and may set its drop flag to suppress the answer. stop() writes to a pipe
 * that idle connections poll together with their socket.
 */
#include "httpserver.h"

#include <openssl/err.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Points into the stack frame of process_and_close_socket(), so it is valid on that worker thread
// and only while the connection is served.
thread_local RawRequest *t_current = nullptr;

// Also divided by 1000 for the socket timeouts below, so keep it a multiple of 1000.
constexpr int kIoTimeoutMs = 10000;
constexpr int kKeepAliveMs = 5000;
constexpr int kMaxRequestsPerConnection = 100;

bool waitFor(socket_t sock, short events, int timeoutMs)
{
    pollfd p{};
    p.fd = sock;
    p.events = events;
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    // A hang-up or socket error also counts as ready; the read or write that follows then reports
    // it. A timeout gives false.
    return rc > 0;
}

void addressOf(const sockaddr_storage &addr, std::string &ip, int &port)
{
    char buf[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto *a = reinterpret_cast<const sockaddr_in *>(&addr);
        inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto *a = reinterpret_cast<const sockaddr_in6 *>(&addr);
        inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
        port = ntohs(a->sin6_port);
    }
    ip = buf;
}

// One connection, plain or TLS. Reads are buffered (httplib reads the header
// block one byte at a time) and every byte handed to httplib is recorded.
class ConnectionStream final : public httplib::Stream
{
public:
    ConnectionStream(socket_t sock, SSL *ssl, RawRequest &raw, int stopping)
        : m_sock(sock), m_ssl(ssl), m_raw(raw), m_stopping(stopping)
    {
    }

    bool is_readable() const override
    {
        // poll() sees only the socket. Bytes already in m_buf, or decrypted and held by OpenSSL,
        // must be checked first, or the wait could time out with data at hand.
        return m_pos < m_len || (m_ssl && SSL_pending(m_ssl) > 0) || waitFor(m_sock, POLLIN, kIoTimeoutMs);
    }

    bool is_writable() const override { return waitFor(m_sock, POLLOUT, kIoTimeoutMs); }

    // Between requests an idle connection waits for the next one, but not
    // once the server is stopping: it would hold up the stop for as long as
    // the keep-alive limit.
    bool waitForNextRequest() const
    {
        if (m_pos < m_len || (m_ssl && SSL_pending(m_ssl) > 0))
            return true;
        // If the pipe could not be created its descriptor is -1, which poll() skips with revents
        // 0, so keep-alive still works.
        pollfd p[2] = {{m_sock, POLLIN, 0}, {m_stopping, POLLIN, 0}};
        int rc;
        do {
            rc = ::poll(p, 2, kKeepAliveMs);
        } while (rc < 0 && errno == EINTR);
        // A stop wins over a request that arrives at the same moment.
        return rc > 0 && p[1].revents == 0 && p[0].revents != 0;
    }

    ssize_t read(char *ptr, size_t size) override
    {
        // End of connection, timeout and error all come back as -1.
        if (m_pos == m_len && !fill())
            return -1;
        const size_t n = std::min(size, m_len - m_pos);
        std::memcpy(ptr, m_buf + m_pos, n);
        m_pos += n;
        // Only bytes handed out are recorded. If a client sends two requests at once, the second
        // stays in m_buf and is recorded once httplib reads it, after the record has been cleared
        // for it.
        m_raw.bytes.append(ptr, n);
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (m_raw.drop)
            return static_cast<ssize_t>(size); // swallowed: nothing goes back
        if (!is_writable())
            return -1;
        if (m_ssl) {
            // SSL_write() takes an int, so a single call is capped at 1 MiB and the result tells
            // the caller how much was sent.
            const int n = SSL_write(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, 1 << 20)));
            return n > 0 ? n : -1;
        }
        ssize_t n;
        do {
            n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (getpeername(m_sock, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            addressOf(addr, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (getsockname(m_sock, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            addressOf(addr, ip, port);
    }

    socket_t socket() const override { return m_sock; }

private:
    bool fill()
    {
        // Discards nothing, as read() calls this only when the buffer is used up; after a failure
        // the buffer counts as empty.
        m_pos = m_len = 0;
        if (!(m_ssl && SSL_pending(m_ssl) > 0) && !waitFor(m_sock, POLLIN, kIoTimeoutMs))
            return false;
        if (m_ssl) {
            const int n = SSL_read(m_ssl, m_buf, sizeof m_buf);
            if (n <= 0)
                return false;
            m_len = static_cast<size_t>(n);
            return true;
        }
        ssize_t n;
        do {
            n = ::recv(m_sock, m_buf, sizeof m_buf, 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        m_len = static_cast<size_t>(n);
        return true;
    }

    socket_t m_sock;
    SSL *m_ssl;
    RawRequest &m_raw;
    int m_stopping; // readable once the server is stopping
    char m_buf[4096];
    size_t m_pos = 0;
    size_t m_len = 0;
};

} // namespace

RawRequest *currentRawRequest()
{
    return t_current;
}

RecordingServer::RecordingServer(SSL_CTX *tls)
    : m_tls(tls)
{
    // With both ends at -1, stop() skips its write and the destructor closes nothing.
    if (::pipe2(m_stopping, O_CLOEXEC) != 0)
        m_stopping[0] = m_stopping[1] = -1;
}

RecordingServer::~RecordingServer()
{
    if (m_tls)
        SSL_CTX_free(m_tls);
    for (const int fd : m_stopping)
        if (fd >= 0)
            ::close(fd);
}

void RecordingServer::stop()
{
    // One byte, never read: the pipe stays readable for every idle connection.
    if (m_stopping[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_stopping[1], &byte, 1);
    }
    httplib::Server::stop();
}

bool RecordingServer::process_and_close_socket(socket_t sock)
{
    // An answer goes out in several writes (head, body); without this the
    // body of an answer on a kept connection waits for the client's delayed
    // acknowledgement of the head, some 40 ms per request.
    const int noDelay = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    SSL *ssl = nullptr;
    bool ok = true;
    if (m_tls) {
        // The handshake runs before any ConnectionStream exists to poll with a limit, so these
        // socket timeouts keep a silent client from holding the worker in SSL_accept().
        timeval tv{kIoTimeoutMs / 1000, 0};
        setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        ssl = SSL_new(m_tls);
        ok = ssl && SSL_set_fd(ssl, sock) == 1 && SSL_accept(ssl) == 1;
    }

    static std::atomic<long long> accepted{0};
    RawRequest raw;
    // Numbers are taken after the handshake attempt, whether or not it succeeded, so a failed one
    // leaves a gap among the served connections.
    raw.connection = ++accepted;
    if (ok) {
        t_current = &raw;
        ConnectionStream stream(sock, ssl, raw, m_stopping[0]);
        for (int i = 0; i < kMaxRequestsPerConnection; ++i) {
            // The first request skips this wait; its first read allows 10 seconds rather than the
            // 5 seconds given between requests.
            if (i > 0 && !stream.waitForNextRequest())
                break;
            raw.bytes.clear();
            raw.drop = false;
            bool closed = false;
            // Passed to httplib as its close-connection flag, so the hundredth answer ends the
            // connection.
            const bool last = i == kMaxRequestsPerConnection - 1;
            const bool served = process_request(stream, last, closed, [ssl](httplib::Request &req) {
                req.ssl = ssl;
            });
            if (!served || closed || raw.drop)
                break;
        }
        // `raw` is about to go out of scope while the worker thread lives on.
        t_current = nullptr;
    }

    if (ssl) {
        // SSL_shutdown() sends a closing alert, which a dropped answer must not do, and it needs a
        // completed handshake.
        if (ok && !raw.drop)
            SSL_shutdown(ssl);
        SSL_free(ssl);
        // OpenSSL's error queue belongs to the thread, so leftovers would carry over to the next
        // connection served here.
        ERR_clear_error();
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

// On success the caller owns the context. `error` is written without a null check, so it must
// point to a string; each failure after creation ends at the SSL_CTX_free() below.
SSL_CTX *makeTlsContext(const std::string &certFile, const std::string &keyFile, std::string *error)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) {
        *error = "cannot create a TLS context";
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1) {
        *error = "cannot read the certificate " + certFile;
    } else if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        *error = "cannot read the private key " + keyFile;
    } else if (SSL_CTX_check_private_key(ctx) != 1) {
        *error = "the private key does not match the certificate";
    } else {
        return ctx;
    }
    SSL_CTX_free(ctx);
    return nullptr;
}
