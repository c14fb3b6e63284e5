#include "peerloop.h"
#include "peeroptions.h"

#include <csignal>

int main(int argc, char **argv)
{
    // A client that goes away while we write to it must not end the peer.
    std::signal(SIGPIPE, SIG_IGN);
    int exitCode = 0;
    const auto options = parsePeerOptions(argc, argv, exitCode);
    if (!options)
        return exitCode;
    return runPeer(*options);
}
