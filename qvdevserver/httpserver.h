#pragma once

#include <httplib.h>

#include <openssl/ssl.h>

#include <string>

// The bytes the current worker thread has read of the request it is serving,
// exactly as they arrived (request line, headers in their order, body), and
// whether the answer is to be dropped, and which connection it came on. Null
// outside a request.
struct RawRequest
{
    std::string bytes;
    bool drop = false;
    long long connection = 0; // the connection's number: 1 for the first one accepted, and so on
};
[[nodiscard]] RawRequest *currentRawRequest();

// An httplib server that serves each connection through its own stream so
// that the raw request can be logged, answers can be dropped (the connection
// closes without a byte sent back), and TLS is optional. httplib's parsed
// headers are sorted by name and carry extra entries of its own; the request
// log wants them as the client sent them.
class RecordingServer final : public httplib::Server
{
public:
    // Plain HTTP when `tls` is null; otherwise TLS with this context, which
    // the server then owns.
    explicit RecordingServer(SSL_CTX *tls = nullptr);
    ~RecordingServer() override;

    RecordingServer(const RecordingServer &) = delete;
    RecordingServer &operator=(const RecordingServer &) = delete;

    // Stops listening and ends idle kept connections at once.
    void stop();

private:
    bool process_and_close_socket(socket_t sock) override;

    SSL_CTX *m_tls;
    int m_stopping[2]; // a pipe made readable by stop()
};

// A TLS server context from PEM files; null (with `error` set) on failure.
[[nodiscard]] SSL_CTX *makeTlsContext(const std::string &certFile, const std::string &keyFile,
                                      std::string *error);
