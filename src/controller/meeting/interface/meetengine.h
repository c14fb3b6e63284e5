#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The native meeting engine: a closed library loaded at run time from
// resources/pj/ next to the executable, driven through four C calls and one
// event callback.
//
// Every text goes to the engine in a zero-filled buffer of 100 bytes, so it
// may hold at most 99 bytes; a longer text stops the call before it is made.
// The user name is encoded GBK when the system's code page is 936 (a name GBK
// cannot encode stops the call), every other text UTF-8.
//
// The engine calls back on a thread of its own. The callback copies its three
// texts and queues them to the thread that owns this object (the GUI thread),
// where engineEvent() is emitted. After exitCleanUp() no event is emitted
// again, not even one that was already queued.
//
// The engine lives until the process ends and can be initialised once per
// process; this object is a process-wide singleton that is never destroyed,
// so a late callback always finds its receiver.
class MeetEngine final : public QObject
{
    Q_OBJECT

public:
    enum class Status {
        NotLoaded,  // nothing tried yet
        LoadFailed, // the library or one of its calls is missing
        Loaded,     // library loaded, not initialised
        InitFailed, // initialisation could not be made, or the engine refused it
        Ready,      // initialised: joins can be made
        CleanedUp,  // exitCleanUp() was called
    };
    Q_ENUM(Status)

    enum class UserNameEncoding {
        System, // GBK when the system's code page is 936, else UTF-8
        Utf8,
        Gbk,
    };

    // What became of one call. `called` is false when the call was not made
    // (engine not ready, a text that does not fit); `message` then says why in
    // words the forms can show. The engine's own return value is kept for
    // diagnostics only: the engine reports through its events.
    struct CallResult {
        bool called = false;
        int returned = 0;
        QString message;
        explicit operator bool() const { return called; }
    };

    static constexpr int kTextBufferSize = 100;

    // The singleton, created on first use; call it first on the GUI thread.
    static MeetEngine &instance();

    // resources/pj/libzaduzi.so under the given installation folder.
    [[nodiscard]] static QString libraryPathIn(const QString &installationFolder);
    // The library under the executable's own folder.
    [[nodiscard]] static QString defaultLibraryPath();

    // The library file that load() opens; by default defaultLibraryPath().
    void setLibraryPath(const QString &path);
    [[nodiscard]] QString libraryPath() const;

    void setUserNameEncoding(UserNameEncoding encoding);
    [[nodiscard]] UserNameEncoding userNameEncoding() const { return m_userNameEncoding; }

    // Opens the library and finds its four calls. May be retried after a
    // failure; does nothing once loaded.
    bool load();
    // My_init with the key, secret and web domain and this object's callback.
    // Made once per process; refused unless loaded and not yet initialised.
    // An engine that refuses it (a non-zero return) is not ready and takes no
    // join: the forms then say the engine could not be loaded.
    CallResult init(const QString &key, const QString &secret, const QString &webDomain);
    // What the meetings form does when it is built: load, then init with the
    // registry's MTC_SDK_KEY, MTC_SDK_SECRET and ZOOM_URL.
    bool loadAndInit();

    // MY_join: enter as a guest. Audio true: enter with the microphone off;
    // video true: enter with the camera on.
    CallResult join(const QString &email, const QString &userName, const QString &meetingNumber,
                    const QString &password, const QString &meetingPassword, bool audio, bool video);
    // MY_login2join: sign in with the engine account the service handed out,
    // then enter. Audio and video as for join().
    CallResult login2join(const QString &email, const QString &userName, const QString &meetingNumber,
                          const QString &loginPassword, const QString &meetingPassword, bool audio, bool video);
    // MY_ExitCleanUp, only on an engine that was initialised; afterwards every
    // join fails and no event is delivered. Safe to call more than once.
    void exitCleanUp();

    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] bool isReady() const { return m_status == Status::Ready; }
    // A short text for the form when the engine cannot be used ("" when ready
    // or not tried yet).
    [[nodiscard]] QString statusText() const;

    // The function handed to My_init. Callable from any thread.
    static void engineCallback(const char *code, const char *hostFlag, const char *meetingId);

    // Diagnostics: how many callbacks the engine has made (counted on the
    // engine's thread, before queueing), and a way to wait for them without
    // running the event loop.
    [[nodiscard]] int callbackCount() const;
    bool waitForCallbacks(int count, int timeoutMs);

Q_SIGNALS:
    // On the GUI thread, in the order the engine made the callbacks.
    void engineEvent(const QString &code, const QString &hostFlag, const QString &meetingId);

private:
    MeetEngine();
    ~MeetEngine() override;
    Q_DISABLE_COPY(MeetEngine)

    struct Library;

    CallResult notReady() const;
    void deliver(const QString &code, const QString &hostFlag, const QString &meetingId);

    Library *m_library = nullptr;
    QString m_libraryPath;
    Status m_status = Status::NotLoaded;
    // The user name goes to the engine in GBK when forced, or when the system's code page is 936.
    [[nodiscard]] bool userNameInGbk() const;

    UserNameEncoding m_userNameEncoding = UserNameEncoding::System;

    // Read on the engine's thread: whether callbacks are still taken.
    std::atomic<bool> m_accepting{false};
    mutable std::mutex m_countMutex;
    std::condition_variable m_countChanged;
    int m_callbackCount = 0;
};
