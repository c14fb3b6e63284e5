#include "contactgrouping.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// Whole-text transliteration reads characters in context (重庆 → chong qing),
// so a few leading characters are converted together, not the first one alone.
constexpr int kContextChars = 4;

class PinyinConverter final {
public:
    PinyinConverter()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_translit.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_translit.reset();
    }

    QString convert(const QString &text)
    {
        if (!m_translit)
            return text;
        std::lock_guard<std::mutex> lock(m_guard);
        icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), text.size());
        m_translit->transliterate(u);
        return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
    }

private:
    std::mutex m_guard;
    std::unique_ptr<icu::Transliterator> m_translit;
};

PinyinConverter &converter()
{
    static PinyinConverter instance;
    return instance;
}

} // namespace

QString pinyinInitial(const QString &name)
{
    static const QString kOther = QStringLiteral("#");
    if (name.isEmpty())
        return kOther;
    QChar first = name.at(0);
    if (first.unicode() >= 0x80) {
        const QString spelled = converter().convert(name.left(kContextChars));
        if (spelled.isEmpty())
            return kOther;
        first = spelled.at(0);
    }
    const QChar upper = first.toUpper();
    if (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z'))
        return QString(upper);
    return kOther;
}

QVariantList groupByInitial(const std::vector<QVariantMap> &entries, const QString &nameKey)
{
    std::vector<std::pair<QString, const QVariantMap *>> keyed;
    keyed.reserve(entries.size());
    for (const QVariantMap &entry : entries)
        keyed.emplace_back(pinyinInitial(entry.value(nameKey).toString()), &entry);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QVariantList groups;
    QVariantList run;
    QString current;
    for (const auto &[initial, entry] : keyed) {
        if (initial != current && !run.isEmpty()) {
            groups << QVariantMap{{QStringLiteral("groupname"), current}, {QStringLiteral("groupvalue"), run}};
            run.clear();
        }
        current = initial;
        run << *entry;
    }
    if (!run.isEmpty())
        groups << QVariantMap{{QStringLiteral("groupname"), current}, {QStringLiteral("groupvalue"), run}};
    return groups;
}
