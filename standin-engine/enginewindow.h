#pragma once

#include <functional>
#include <string>

namespace standin {

// The stand-in engine's own small window while a meeting is on, as the real
// engine shows its meeting window: the meeting number, the user's name, whether
// the user hosts, and "离开会议", which ends the meeting the way the control
// file's "end" does. It lives on the application's GUI thread; these calls may
// come from any thread and are carried out there.
//
// It is shown only inside a Qt widget application with a display: not under
// the "offscreen" or "minimal" platforms, nor in a process without one.
// QV_ENGINE_WINDOW=1 shows it all the same (tests drive it offscreen), =0 never.
namespace enginewindow {

[[nodiscard]] bool isWanted();

// Shows (or updates) the window for the meeting; `leave` is called on the GUI
// thread when the user leaves it.
void show(const std::string& meetingId, const std::string& userName, bool host, std::function<void()> leave);
// The meeting ended: the window goes away.
void hide();
// The engine is cleaned up: the window is deleted.
void destroy();

} // namespace enginewindow

} // namespace standin
