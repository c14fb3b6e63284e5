/*
 * Stand-in meeting engine
 * =======================
 *
 * A shared library (libzaduzi.so, installed to resources/pj/) with the four C
 * calls of the meeting engine. It does no audio or video: it checks what the
 * client hands it, writes every call to a log without secrets, and plays engine
 * events back through the callback from a thread of its own, so that the
 * meetings form can be run in the demo and driven by tests.
 *
 * Files
 *   zaduzi.h          the calls, the callback type, result codes, and the full
 *                     description of the environment variables
 *   zaduzi.cpp        the exported calls and their checks
 *   engineworker.*    the event thread and the control file
 *   enginescript.*    the script and control command format
 *   enginelog.*       the call log
 *
 * Driving it (details in zaduzi.h)
 *   QV_ENGINE_LOG=/tmp/engine.log          one line per call, refusal and event
 *   QV_ENGINE_SCRIPT="105@50,101@100"      events per join, delays in ms from the join
 *   QV_ENGINE_SCRIPT="101:103"             host flag given explicitly
 *   QV_ENGINE_CONTROL=/tmp/engine.ctl      then `echo end >> /tmp/engine.ctl`
 *                                          ends the current meeting ("102")
 *
 * Log lines look like
 *   My_init key=set secret=set webDomain="https://example.test" callback=set
 *   MY_join email="" user="张三" number="123456789" password=empty meetingPassword=set audio=1 video=0
 *   event code="101" host="" meeting="123456789"
 *   MY_join refused: user is not NUL-terminated within 100 bytes
 */

#include "zaduzi.h"

#include "enginelog.h"
#include "enginescript.h"
#include "enginewindow.h"
#include "engineworker.h"
#include "servicenotice.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace standin;

namespace {

constexpr std::size_t kCredentialLength = 36;

enum class Phase { Fresh, Running, Closed };

struct NamedText
{
    const char* name;
    const char* text;
};

// Serialises the calls. Never held while a callback runs or while the engine
// thread is joined.
std::mutex g_callMutex;
Phase g_phase = Phase::Fresh;
std::unique_ptr<EngineWorker> g_worker; // a library unloaded without clean-up still stops it

// The meeting the engine is in, for the end notice to the service. Guarded by
// its own lock: the engine thread reads it while a join may hold the call lock.
struct CurrentMeeting
{
    std::string number;
    std::string email;    // the engine account a host entered with; empty for a guest
    std::string password; // never logged
    bool on = false;
};
std::mutex g_meetingMutex;
CurrentMeeting g_meeting;
bool g_windowShown = false; // under g_callMutex

// The meeting is over: the service hears of it from a host's engine, and the
// window goes away. On the engine thread, or at clean-up.
void meetingEnded(const std::string& number)
{
    CurrentMeeting ended;
    {
        const std::lock_guard<std::mutex> lock(g_meetingMutex);
        if (!g_meeting.on || g_meeting.number != number)
            return;
        g_meeting.on = false;
        ended = g_meeting;
    }
    (void)noticeMeetingEnded(ended.number, ended.email, ended.password);
    enginewindow::hide();
}

// The window's "离开会议": the same end as the control file's.
void leaveFromWindow()
{
    const std::lock_guard<std::mutex> lock(g_callMutex);
    if (g_phase != Phase::Running)
        return;
    writeLog("window leave");
    if (!g_worker->endCurrentMeeting())
        writeLog("window leave ignored: no current meeting");
}

int refuse(const char* call, const std::string& reason, int code)
{
    writeLog(std::string(call) + " refused: " + reason);
    return code;
}

// The buffers are 100 bytes; looking further than that would read past them.
bool checkTexts(const char* call, std::initializer_list<NamedText> texts)
{
    for (const NamedText& t : texts) {
        if (!t.text) {
            refuse(call, std::string(t.name) + " is missing", 0);
            return false;
        }
        if (!std::memchr(t.text, '\0', ZADUZI_TEXT_SIZE)) {
            refuse(call,
                   std::string(t.name) + " is not NUL-terminated within "
                       + std::to_string(ZADUZI_TEXT_SIZE) + " bytes",
                   0);
            return false;
        }
    }
    return true;
}

bool isCredential(const char* text)
{
    if (std::strlen(text) != kCredentialLength)
        return false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

const char* stateProblem()
{
    return g_phase == Phase::Fresh ? "My_init has not been called" : "MY_ExitCleanUp was called";
}

int join(const char* call, bool signIn, const char* email, const char* userName,
         const char* meetingNumber, const char* password, const char* meetingPassword, int audio,
         int video)
{
    const std::lock_guard<std::mutex> lock(g_callMutex);
    const char* passwordName = signIn ? "loginPassword" : "password";
    if (!checkTexts(call, {{"email", email},
                           {"user", userName},
                           {"number", meetingNumber},
                           {passwordName, password},
                           {"meetingPassword", meetingPassword}}))
        return ZADUZI_ERR_TEXT;
    if (g_phase != Phase::Running)
        return refuse(call, stateProblem(), ZADUZI_ERR_STATE);
    if (!meetingNumber[0])
        return refuse(call, "number is empty", ZADUZI_ERR_ARGUMENT);
    if ((audio != 0 && audio != 1) || (video != 0 && video != 1))
        return refuse(call,
                      "audio and video must be 0 or 1, got " + std::to_string(audio) + " and "
                          + std::to_string(video),
                      ZADUZI_ERR_ARGUMENT);

    const char* scriptText = std::getenv("QV_ENGINE_SCRIPT");
    const auto script = parseScript(scriptText ? scriptText : "");
    if (!script)
        return refuse(call, "QV_ENGINE_SCRIPT " + quoted(scriptText) + " is malformed",
                      ZADUZI_ERR_SCRIPT);

    writeLog(std::string(call) + " email=" + quoted(email) + " user=" + quoted(userName)
             + " number=" + quoted(meetingNumber) + " " + passwordName + "="
             + setOrEmpty(password) + " meetingPassword=" + setOrEmpty(meetingPassword)
             + " audio=" + std::to_string(audio) + " video=" + std::to_string(video));

    std::vector<EngineEvent> events;
    if (script->empty()) {
        events.push_back({"101", signIn ? "103" : "", meetingNumber, 0});
    } else {
        for (const ScriptEvent& item : *script) {
            const std::string defaultFlag = (signIn && item.code == "101") ? "103" : "";
            events.push_back(
                {item.code, item.hostFlag.value_or(defaultFlag), meetingNumber, item.delayMs});
        }
    }
    {
        const std::lock_guard<std::mutex> meetingLock(g_meetingMutex);
        g_meeting = {meetingNumber, signIn ? email : "", signIn ? password : "", true};
    }
    const std::size_t dropped = g_worker->startMeeting(meetingNumber, events);
    if (enginewindow::isWanted()) {
        enginewindow::show(meetingNumber, userName, signIn, &leaveFromWindow);
        g_windowShown = true;
    }
    if (dropped)
        writeLog(std::string(call) + ": dropped " + std::to_string(dropped)
                 + " pending event(s) of the previous meeting");
    return ZADUZI_OK;
}

} // namespace

extern "C" {

ZADUZI_API int My_init(const char* key, const char* secret, const char* webDomain,
                       ZaduziCallback callback)
{
    const char* call = "My_init";
    const std::lock_guard<std::mutex> lock(g_callMutex);
    if (g_phase != Phase::Fresh)
        return refuse(call,
                      g_phase == Phase::Running ? "already initialised"
                                                : "MY_ExitCleanUp was called",
                      ZADUZI_ERR_STATE);
    if (!checkTexts(call, {{"key", key}, {"secret", secret}, {"webDomain", webDomain}}))
        return ZADUZI_ERR_TEXT;
    if (!isCredential(key))
        return refuse(call, "key is not 36 ASCII letters and digits", ZADUZI_ERR_CREDENTIALS);
    if (!isCredential(secret))
        return refuse(call, "secret is not 36 ASCII letters and digits", ZADUZI_ERR_CREDENTIALS);
    if (!callback)
        return refuse(call, "callback is null", ZADUZI_ERR_ARGUMENT);

    writeLog(std::string(call) + " key=set secret=set webDomain=" + quoted(webDomain)
             + " callback=set");
    const char* control = std::getenv("QV_ENGINE_CONTROL");
    g_worker = std::make_unique<EngineWorker>(callback, control ? control : "", &meetingEnded);
    g_phase = Phase::Running;
    return ZADUZI_OK;
}

ZADUZI_API int MY_join(const char* email, const char* userName, const char* meetingNumber,
                       const char* password, const char* meetingPassword, bool audio, bool video)
{
    return join("MY_join", false, email, userName, meetingNumber, password, meetingPassword,
                audio ? 1 : 0, video ? 1 : 0);
}

ZADUZI_API int MY_login2join(const char* email, const char* userName, const char* meetingNumber,
                             const char* loginPassword, const char* meetingPassword, int audio,
                             int video)
{
    return join("MY_login2join", true, email, userName, meetingNumber, loginPassword,
                meetingPassword, audio, video);
}

ZADUZI_API void MY_ExitCleanUp(void)
{
    const char* call = "MY_ExitCleanUp";
    {
        const std::lock_guard<std::mutex> lock(g_callMutex);
        if (g_phase != Phase::Running) {
            refuse(call, stateProblem(), 0);
            return;
        }
        if (g_worker->isEngineThread()) {
            refuse(call, "called from the engine callback, which cannot join its own thread", 0);
            return;
        }
        g_phase = Phase::Closed;
    }
    // Joined outside the call lock: a callback still running may call into us.
    const std::size_t dropped = g_worker->stop();
    writeLog(std::string(call) + " dropped=" + std::to_string(dropped));
    // Leaving with the application ends a meeting still on.
    std::string still;
    {
        const std::lock_guard<std::mutex> lock(g_meetingMutex);
        if (g_meeting.on)
            still = g_meeting.number;
    }
    if (!still.empty())
        meetingEnded(still);
    if (g_windowShown)
        enginewindow::destroy();
}

} // extern "C"
