#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

// Base of every registry failure.
class ConstError : public std::runtime_error {
public:
    explicit ConstError(const std::string &what) : std::runtime_error(what) {}
};

// A value was stored under a name that is not upper case.
class ConstCaseError final : public ConstError {
public:
    explicit ConstCaseError(const QString &name);
};

// A name was read that the registry does not hold.
class ConstMissingError final : public ConstError {
public:
    explicit ConstMissingError(const QString &name);
};

using RegistryLock = std::shared_ptr<std::mutex>;
Q_DECLARE_METATYPE(RegistryLock)

// The process-wide registry: upper-case names mapped to values of any kind
// (texts, numbers, booleans, maps, locks, database sessions). Built-in
// settings are present from the start; configuration, command line, sign-in
// and synchronisation add or replace values later.
//
// Reads and writes are guarded so that worker threads may read while the GUI
// thread writes; the guard never covers anything beyond one map operation.
class GlobalConst final {
public:
    static GlobalConst &instance();

    // True when the name holds at least one cased letter and no lower-case letter.
    [[nodiscard]] static bool isUpperName(const QString &name);

    void set(const QString &name, const QVariant &value); // throws ConstCaseError
    [[nodiscard]] QVariant get(const QString &name) const; // throws ConstMissingError
    [[nodiscard]] bool has(const QString &name) const;
    void remove(const QString &name);

    // Convenience: the value as text (throws when absent).
    [[nodiscard]] QString text(const QString &name) const { return get(name).toString(); }
    // The value as text, or the fallback when absent.
    [[nodiscard]] QString textOr(const QString &name, const QString &fallback = {}) const;
    // A whole number that code (not the configuration file) stored. A value
    // that arrived as text from the configuration file is refused, as the
    // operations that compute with it are expected to fail.
    [[nodiscard]] qint64 number(const QString &name) const;

    template <typename T> [[nodiscard]] T value(const QString &name) const
    {
        return get(name).value<T>();
    }

    // Back to the built-in settings only (used at start and by tests).
    void resetToBuiltins();

private:
    GlobalConst();
    mutable std::mutex m_guard;
    QVariantMap m_values;
};

inline GlobalConst &globalconst() { return GlobalConst::instance(); }

// Deployment settings that have a built-in value.
namespace qvdefaults {
inline constexpr const char *kServerUrl = "https://api.chenghui.example.cn/";
inline constexpr const char *kDevServerUrl = "http://127.0.0.1:8700/";
inline constexpr const char *kZoomUrl = "meeting.chenghui.example.cn";
// The web site: registration, password reset, client download and top-up pages.
inline constexpr const char *kWebUrl = "https://www.chenghui.example.cn/";
} // namespace qvdefaults
