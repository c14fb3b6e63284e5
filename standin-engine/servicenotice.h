#pragma once

#include <string>

namespace standin {

// The meeting engine's cloud tells the service when a meeting ends. The stand-in
// does it itself when QV_ENGINE_SERVICE names the development service (its base
// address, e.g. "http://127.0.0.1:8700/"): a PUT of the release notice naming
// the meeting and the engine account the host entered with. Only a loopback
// http address or an https one is used, never through a proxy; the outcome is
// logged without the password. Returns whether the service took it.
bool noticeMeetingEnded(const std::string& meetingId, const std::string& email,
                        const std::string& password);

} // namespace standin
