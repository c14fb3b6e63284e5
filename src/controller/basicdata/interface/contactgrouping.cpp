#include "contactgrouping.h"

#include <QHash>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// Whole-text transliteration reads characters in context (重庆 → chong qing),
// so a few leading characters are converted together, not the first one alone.
constexpr int kContextChars = 4;

// The conversion is slow (a rule-based transliterator): each distinct run of
// leading characters is converted once per run of the program.
class PinyinConverter final {
public:
    PinyinConverter()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_translit.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_translit.reset();
    }

    // The first character of the spelling of the leading characters.
    QChar firstSpelled(const QString &lead)
    {
        std::lock_guard<std::mutex> lock(m_guard);
        const auto cached = m_firsts.constFind(lead);
        if (cached != m_firsts.constEnd())
            return *cached;
        QChar first;
        if (!m_translit) {
            first = lead.at(0);
        } else {
            icu::UnicodeString u(reinterpret_cast<const UChar *>(lead.utf16()), lead.size());
            m_translit->transliterate(u);
            if (u.length() > 0)
                first = QChar(u.charAt(0));
        }
        if (m_firsts.size() >= kMaxCached)
            m_firsts.clear();
        m_firsts.insert(lead, first);
        return first;
    }

private:
    static constexpr int kMaxCached = 100000;
    std::mutex m_guard;
    std::unique_ptr<icu::Transliterator> m_translit;
    QHash<QString, QChar> m_firsts;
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
        // What follows the leading non-ASCII characters (digits, Latin
        // letters) does not change how they are read, so it is left out of
        // the conversion and of the cache key.
        int lead = 1;
        while (lead < kContextChars && lead < name.size() && name.at(lead).unicode() >= 0x80)
            ++lead;
        first = converter().firstSpelled(name.left(lead));
        if (first.isNull())
            return kOther;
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
