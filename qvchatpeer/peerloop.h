#pragma once

#include "peeroptions.h"

// Listens on 127.0.0.1 and serves clients until standard input closes (with
// --exit-on-stdin-eof) or a stop signal arrives. Returns the exit code.
int runPeer(const PeerOptions &options);
