#pragma once

#include <QByteArray>

class DevServer;

// How many requests whose path starts with `pathPrefix` the client made, as
// the service's request log shows them. The HTTP client lets libcurl send a
// GET once more, on a new connection, when the kept connection it went on
// closes without an answer; such an arrival repeats the one before it byte
// for byte (its request id included) on another connection, after which the
// first connection served nothing more. It is counted with the request it
// repeats. Anything but a GET counts every time it arrived.
[[nodiscard]] int requestsMade(DevServer &server, const QByteArray &pathPrefix);
