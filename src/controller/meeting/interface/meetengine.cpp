#include "meetengine.h"

#include "base/globalconst.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaObject>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <langinfo.h>
#include <memory>
#include <optional>

namespace
{

// The engine's C interface. The callback's texts belong to the engine and are
// only valid while the callback runs.
using EngineCallback = void (*)(const char *code, const char *hostFlag, const char *meetingId);
using InitFn = int (*)(const char *key, const char *secret, const char *webDomain, EngineCallback callback);
using JoinFn = int (*)(const char *email, const char *userName, const char *meetingNumber, const char *password,
                       const char *meetingPassword, bool audio, bool video);
using Login2JoinFn = int (*)(const char *email, const char *userName, const char *meetingNumber,
                             const char *loginPassword, const char *meetingPassword, int audio, int video);
using ExitCleanUpFn = void (*)();

constexpr const char *kLibraryFile = "libzaduzi.so";

// One text argument: its bytes in a zero-filled buffer of the engine's size.
struct EngineText {
    char bytes[MeetEngine::kTextBufferSize] = {};
};

// A text argument before conversion: what the console and the form may call
// it, the text, and whether it is the user name (the one text that may need
// GBK).
struct TextArgument {
    const char *label;
    const QString *text;
    bool isUserName = false;
};

bool systemUsesCodePage936()
{
    const char *codeset = nl_langinfo(CODESET);
    if (!codeset)
        return false;
    const QByteArray name = QByteArray(codeset).toUpper();
    return name == "GBK" || name == "CP936" || name == "WINDOWS-936" || name == "GB2312" || name == "EUC-CN";
}

// GBK bytes of the text, or nothing when one of its characters has no GBK form.
std::optional<QByteArray> toGbk(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("GBK", &status);
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QByteArray out(text.size() * 2 + 8, '\0');
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    int32_t length = ucnv_fromUChars(converter, out.data(), out.size(), source, text.size(), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return std::nullopt;
    out.truncate(length);
    return out;
}

QString statusMessage(MeetEngine::Status status)
{
    switch (status) {
    // An engine that refused its initialisation can no more enter a meeting
    // than one that never loaded: the user is told the same.
    case MeetEngine::Status::NotLoaded:
    case MeetEngine::Status::LoadFailed:
    case MeetEngine::Status::Loaded:
    case MeetEngine::Status::InitFailed:
        return QStringLiteral("会议组件加载失败，无法加入会议");
    case MeetEngine::Status::CleanedUp:
        return QStringLiteral("会议组件已关闭");
    case MeetEngine::Status::Ready:
        break;
    }
    return {};
}

} // namespace

struct MeetEngine::Library {
    QLibrary library;
    InitFn init = nullptr;
    JoinFn join = nullptr;
    Login2JoinFn login2join = nullptr;
    ExitCleanUpFn exitCleanUp = nullptr;
};

namespace
{

// Converts the arguments of one call into engine buffers. On a text that does
// not fit (or a user name without GBK form) the call is not made: the refusal
// goes to the console, naming the argument and its size only (some of the
// texts are passwords), and into `result`.
bool toEngineTexts(const char *call, std::initializer_list<TextArgument> arguments, EngineText *buffers,
                   bool gbkUserName, MeetEngine::CallResult &result)
{
    int i = 0;
    for (const TextArgument &argument : arguments) {
        QByteArray bytes;
        if (argument.isUserName && gbkUserName) {
            const std::optional<QByteArray> gbk = toGbk(*argument.text);
            if (!gbk) {
                qWarning().noquote() << QStringLiteral("会议引擎调用 %1 未执行: %2 含有 GBK 无法编码的字符")
                                            .arg(QLatin1String(call), QString::fromUtf8(argument.label));
                result.message = QStringLiteral("%1含有无法识别的字符").arg(QString::fromUtf8(argument.label));
                return false;
            }
            bytes = *gbk;
        } else {
            bytes = argument.text->toUtf8();
        }
        if (bytes.size() >= MeetEngine::kTextBufferSize) {
            qWarning().noquote() << QStringLiteral("会议引擎调用 %1 未执行: %2 占 %3 字节, 最多 %4 字节")
                                        .arg(QLatin1String(call), QString::fromUtf8(argument.label))
                                        .arg(bytes.size())
                                        .arg(MeetEngine::kTextBufferSize - 1);
            result.message = QStringLiteral("%1过长").arg(QString::fromUtf8(argument.label));
            return false;
        }
        std::memcpy(buffers[i].bytes, bytes.constData(), std::size_t(bytes.size()));
        ++i;
    }
    return true;
}

} // namespace

MeetEngine &MeetEngine::instance()
{
    // Never destroyed: the engine may call back until the process ends.
    static MeetEngine *const engine = new MeetEngine;
    return *engine;
}

MeetEngine::MeetEngine() = default;

MeetEngine::~MeetEngine()
{
    delete m_library;
}

QString MeetEngine::libraryPathIn(const QString &installationFolder)
{
    return installationFolder + QStringLiteral("/resources/pj/") + QLatin1String(kLibraryFile);
}

QString MeetEngine::defaultLibraryPath()
{
    return libraryPathIn(QCoreApplication::applicationDirPath());
}

void MeetEngine::setLibraryPath(const QString &path)
{
    m_libraryPath = path;
}

QString MeetEngine::libraryPath() const
{
    return m_libraryPath.isEmpty() ? defaultLibraryPath() : m_libraryPath;
}

bool MeetEngine::userNameInGbk() const
{
    return m_userNameEncoding == UserNameEncoding::Gbk ||
           (m_userNameEncoding == UserNameEncoding::System && systemUsesCodePage936());
}

void MeetEngine::setUserNameEncoding(UserNameEncoding encoding)
{
    m_userNameEncoding = encoding;
}

bool MeetEngine::load()
{
    if (m_status != Status::NotLoaded && m_status != Status::LoadFailed)
        return m_library != nullptr;

    if (!QFileInfo::exists(libraryPath())) {
        qWarning().noquote() << QStringLiteral("会议引擎加载失败: 找不到") << libraryPath();
        m_status = Status::LoadFailed;
        return false;
    }
    auto library = std::make_unique<Library>();
    // An absolute file name: the loader looks nowhere else, and PATH and the
    // library search path stay as they are.
    library->library.setFileName(libraryPath());
    if (!library->library.load()) {
        qWarning().noquote() << QStringLiteral("会议引擎加载失败:") << library->library.errorString();
        m_status = Status::LoadFailed;
        return false;
    }
    library->init = reinterpret_cast<InitFn>(library->library.resolve("My_init"));
    library->join = reinterpret_cast<JoinFn>(library->library.resolve("MY_join"));
    library->login2join = reinterpret_cast<Login2JoinFn>(library->library.resolve("MY_login2join"));
    library->exitCleanUp = reinterpret_cast<ExitCleanUpFn>(library->library.resolve("MY_ExitCleanUp"));
    if (!library->init || !library->join || !library->login2join || !library->exitCleanUp) {
        qWarning().noquote() << QStringLiteral("会议引擎加载失败: 缺少引擎调用") << libraryPath();
        m_status = Status::LoadFailed;
        return false;
    }
    m_library = library.release();
    m_status = Status::Loaded;
    return true;
}

MeetEngine::CallResult MeetEngine::init(const QString &key, const QString &secret, const QString &webDomain)
{
    CallResult result;
    if (m_status != Status::Loaded) {
        // The engine takes one initialisation per process.
        qWarning().noquote() << QStringLiteral("会议引擎初始化未执行: 引擎未加载或已初始化");
        result.message = m_status == Status::Ready ? QStringLiteral("会议组件已初始化") : statusMessage(m_status);
        return result;
    }
    EngineText texts[3];
    if (!toEngineTexts("My_init", {{"key", &key}, {"secret", &secret}, {"web domain", &webDomain}}, texts, false,
                       result)) {
        m_status = Status::InitFailed;
        result.message = statusMessage(m_status);
        return result;
    }
    // Take callbacks from here on: the engine may call back before My_init returns.
    m_accepting = true;
    result.returned = m_library->init(texts[0].bytes, texts[1].bytes, texts[2].bytes, &MeetEngine::engineCallback);
    result.called = true;
    if (result.returned != 0) {
        // Refused (a wrong key, say): the engine will never report a join.
        qWarning().noquote() << QStringLiteral("会议引擎 My_init 返回") << result.returned;
        m_accepting = false;
        m_status = Status::InitFailed;
        result.message = statusMessage(m_status);
        return result;
    }
    m_status = Status::Ready;
    return result;
}

bool MeetEngine::loadAndInit()
{
    if (m_status == Status::Ready)
        return true;
    if (!load())
        return false;
    const GlobalConst &registry = globalconst();
    if (!registry.has(QStringLiteral("MTC_SDK_KEY")) || !registry.has(QStringLiteral("MTC_SDK_SECRET"))) {
        qWarning().noquote() << QStringLiteral("会议引擎初始化未执行: 缺少 MTC_SDK_KEY 或 MTC_SDK_SECRET");
        m_status = Status::InitFailed;
        return false;
    }
    (void)init(registry.text(QStringLiteral("MTC_SDK_KEY")), registry.text(QStringLiteral("MTC_SDK_SECRET")),
               registry.textOr(QStringLiteral("ZOOM_URL")));
    return isReady();
}

MeetEngine::CallResult MeetEngine::notReady() const
{
    CallResult result;
    result.message = statusMessage(m_status);
    qWarning().noquote() << QStringLiteral("会议引擎调用未执行:") << result.message;
    return result;
}

MeetEngine::CallResult MeetEngine::join(const QString &email, const QString &userName, const QString &meetingNumber,
                                        const QString &password, const QString &meetingPassword, bool audio, bool video)
{
    if (m_status != Status::Ready)
        return notReady();
    CallResult result;
    const bool gbk = userNameInGbk();
    EngineText texts[5];
    if (!toEngineTexts("MY_join",
                       {{"邮箱", &email},
                        {"用户名", &userName, true},
                        {"会议号", &meetingNumber},
                        {"密码", &password},
                        {"会议密码", &meetingPassword}},
                       texts, gbk, result))
        return result;
    result.returned =
        m_library->join(texts[0].bytes, texts[1].bytes, texts[2].bytes, texts[3].bytes, texts[4].bytes, audio, video);
    result.called = true;
    return result;
}

MeetEngine::CallResult MeetEngine::login2join(const QString &email, const QString &userName,
                                              const QString &meetingNumber, const QString &loginPassword,
                                              const QString &meetingPassword, bool audio, bool video)
{
    if (m_status != Status::Ready)
        return notReady();
    CallResult result;
    const bool gbk = userNameInGbk();
    EngineText texts[5];
    if (!toEngineTexts("MY_login2join",
                       {{"邮箱", &email},
                        {"用户名", &userName, true},
                        {"会议号", &meetingNumber},
                        {"密码", &loginPassword},
                        {"会议密码", &meetingPassword}},
                       texts, gbk, result))
        return result;
    result.returned = m_library->login2join(texts[0].bytes, texts[1].bytes, texts[2].bytes, texts[3].bytes,
                                            texts[4].bytes, audio ? 1 : 0, video ? 1 : 0);
    result.called = true;
    return result;
}

void MeetEngine::exitCleanUp()
{
    const bool initialised = m_status == Status::Ready;
    // Stop taking callbacks first: whatever the engine sends while it winds
    // down, and whatever is already queued, is dropped.
    m_accepting = false;
    if (m_status == Status::Ready || m_status == Status::Loaded || m_status == Status::InitFailed)
        m_status = Status::CleanedUp;
    if (initialised)
        m_library->exitCleanUp();
}

QString MeetEngine::statusText() const
{
    return m_status == Status::NotLoaded ? QString() : statusMessage(m_status);
}

void MeetEngine::engineCallback(const char *code, const char *hostFlag, const char *meetingId)
{
    MeetEngine &engine = instance();
    {
        const std::lock_guard<std::mutex> lock(engine.m_countMutex);
        ++engine.m_callbackCount;
    }
    engine.m_countChanged.notify_all();
    if (!engine.m_accepting)
        return;
    // Copies now: the engine reuses its buffers as soon as this returns.
    const QString codeText = QString::fromUtf8(code ? code : "");
    const QString flagText = QString::fromUtf8(hostFlag ? hostFlag : "");
    const QString idText = QString::fromUtf8(meetingId ? meetingId : "");
    QMetaObject::invokeMethod(
        &engine, [&engine, codeText, flagText, idText] { engine.deliver(codeText, flagText, idText); },
        Qt::QueuedConnection);
}

void MeetEngine::deliver(const QString &code, const QString &hostFlag, const QString &meetingId)
{
    // Queued before the clean-up, arriving after it: dropped.
    if (!m_accepting)
        return;
    Q_EMIT engineEvent(code, hostFlag, meetingId);
}

int MeetEngine::callbackCount() const
{
    const std::lock_guard<std::mutex> lock(m_countMutex);
    return m_callbackCount;
}

bool MeetEngine::waitForCallbacks(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_countMutex);
    return m_countChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return m_callbackCount >= count; });
}
