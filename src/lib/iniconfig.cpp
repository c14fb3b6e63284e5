/*
 * Reads, edits and writes sectioned key-value text held in m_sections. load() checks size and
 * encoding before handing the text to parse(), and toText() produces what save() writes. Values
 * are stored raw; value() expands their references at each lookup through rawValue(), which tries
 * the section and then DEFAULT. Pointers that find() and rawValue() return lead into m_sections
 * and must not be kept across a change to it.
 */
#include "iniconfig.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace
{

const QString kDefault = QStringLiteral("DEFAULT");
constexpr int kMaxDepth = 10;
constexpr qint64 kMaxFileBytes = 1 << 20;
constexpr int kMaxValueChars = 64 * 1024;
// References followed for one value: empty values referred to over and over
// grow nothing but still take time.
constexpr int kMaxReferences = 100000;

// Offset of the first byte that is not part of UTF-8 text (a NUL byte counts:
// no text configuration holds one), or -1 when all of it is.
int firstNonTextByte(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int n = bytes.size();
    for (int i = 0; i < n;) {
        const unsigned c = p[i];
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned min = 0;
        // Lead bytes C0 and C1 could only begin overlong forms of ASCII, and those above F4 would
        // pass U+10FFFF, so both end in the last branch.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            min = 0x10000;
        } else {
            return i;
        }
        if (i + extra >= n)
            return i;
        // The mask keeps the payload bits of the lead byte: for C3 A9 extra is 1 and the mask
        // 0x1F, which leaves 3, and (3 << 6) | 0x29 gives 0xE9.
        unsigned cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // min catches characters written in more bytes than they need, such as E0 80 80;
        // surrogates have no place in UTF-8.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += extra + 1;
    }
    return -1;
}

QString lineError(const char *what, int lineNo, const QString &name)
{
    return QStringLiteral("%1 at line %2: %3").arg(QString::fromUtf8(what)).arg(lineNo).arg(name);
}

// A line that does not parse may hold a value, and values may be secrets:
// the message names the line by its number only.
QString lineError(const char *what, int lineNo)
{
    return QStringLiteral("%1 at line %2").arg(QString::fromUtf8(what)).arg(lineNo);
}

bool isCommentOrBlank(const QString &trimmed)
{
    // Comment marks count only at the start of a line; a "#" or ";" further on belongs to the
    // value.
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';'));
}

} // namespace

void IniConfig::parse(const QString &input)
{
    QString text = input;
    // A byte order mark would otherwise stay in front of the first "[" and hide the section
    // header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The old content goes first, so a parse that throws leaves just the sections and keys read
    // before the bad line.
    m_sections.clear();
    Section *current = nullptr;
    // The entry that an indented line would continue, or null when there is none. It is taken
    // afresh after each new entry, since growing the vector may move its elements.
    Entry *last = nullptr;
    // Names seen so far, so that a long file is checked in one pass.
    QSet<QString> sectionNames;
    QSet<QString> currentKeys;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (isCommentOrBlank(trimmed)) {
            // A blank or comment line ends the value: an indented line after it is read as a
            // header or key of its own.
            last = nullptr;
            continue;
        }
        const bool indented = line.at(0).isSpace();
        if (indented && last) {
            last->raw += QLatin1Char('\n') + trimmed;
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2);
            if (sectionNames.contains(name))
                throw IniError(lineError("duplicate section", i + 1, name).toStdString());
            sectionNames.insert(name);
            currentKeys.clear();
            m_sections.push_back(Section{name, {}});
            current = &m_sections.back();
            last = nullptr;
            continue;
        }
        if (!current)
            throw IniError(lineError("key outside any section", i + 1).toStdString());
        int cut = -1;
        for (int k = 0; k < trimmed.size(); ++k) {
            if (trimmed.at(k) == QLatin1Char('=') || trimmed.at(k) == QLatin1Char(':')) {
                cut = k;
                break;
            }
        }
        if (cut <= 0)
            throw IniError(lineError("line is not key = value", i + 1).toStdString());
        const QString key = trimmed.left(cut).trimmed().toLower();
        if (currentKeys.contains(key))
            throw IniError(lineError("duplicate key", i + 1, key).toStdString());
        currentKeys.insert(key);
        current->entries.push_back(Entry{key, trimmed.mid(cut + 1).trimmed()});
        last = &current->entries.back();
    }
}

void IniConfig::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw IniError(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()).toStdString());
    if (f.size() > kMaxFileBytes)
        throw IniError(QStringLiteral("%1 is larger than 1 MB: not a configuration file").arg(path).toStdString());
    // One byte beyond the limit is asked for, so that a file that grew after the size check is
    // still noticed.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        throw IniError(QStringLiteral("%1 is larger than 1 MB: not a configuration file").arg(path).toStdString());
    const int bad = firstNonTextByte(bytes);
    if (bad >= 0) {
        const int line = int(bytes.left(bad).count('\n')) + 1;
        throw IniError(QStringLiteral("%1, line %2: not UTF-8 text (a NUL byte or another encoding); "
                                      "save it as UTF-8")
                           .arg(path)
                           .arg(line)
                           .toStdString());
    }
    try {
        parse(QString::fromUtf8(bytes.constData(), bytes.size()));
    } catch (const IniError &e) {
        throw IniError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())).toStdString());
    }
}

QString IniConfig::toText() const
{
    QString out;
    // DEFAULT first, as readers expect it before the sections that inherit from it.
    QVector<const Section *> order;
    if (const Section *d = find(kDefault))
        order.push_back(d);
    for (const Section &s : m_sections) {
        if (s.name != kDefault)
            order.push_back(&s);
    }
    for (const Section *s : order) {
        out += QLatin1Char('[') + s->name + QStringLiteral("]\n");
        for (const Entry &e : s->entries) {
            QString raw = e.raw;
            // The tab makes further lines indented, so that parse() takes them as continuations of
            // this value and not as keys.
            raw.replace(QLatin1Char('\n'), QStringLiteral("\n\t"));
            out += e.key + QStringLiteral(" = ") + raw + QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

void IniConfig::save(const QString &path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw IniError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()).toStdString());
    // The file holds the engine's key and secret: what we write is the user's alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = toText().toUtf8();
    // The old file stays until commit() succeeds; if the write falls short, commit() is skipped
    // and the temporary file is dropped.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw IniError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()).toStdString());
}

bool IniConfig::hasSection(const QString &name) const
{
    return find(name) != nullptr;
}

void IniConfig::addSection(const QString &name)
{
    if (find(name))
        throw IniError(QStringLiteral("section %1 already exists").arg(name).toStdString());
    m_sections.push_back(Section{name, {}});
}

void IniConfig::set(const QString &section, const QString &key, const QString &raw)
{
    Section *s = find(section);
    if (!s)
        throw IniError(QStringLiteral("no section %1").arg(section).toStdString());
    // The raw text is stored unchecked, so a literal percent sign has to come as "%%" already. A
    // key that only DEFAULT holds gets an entry in this section, which then overrides it.
    const QString k = key.toLower();
    for (Entry &e : s->entries) {
        if (e.key == k) {
            e.raw = raw;
            return;
        }
    }
    s->entries.push_back(Entry{k, raw});
}

QStringList IniConfig::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = find(section)) {
        for (const Entry &e : s->entries)
            out << e.key;
    }
    // An unknown section still yields DEFAULT's keys, just as value() falls back to DEFAULT for
    // it.
    if (section != kDefault) {
        if (const Section *d = find(kDefault)) {
            for (const Entry &e : d->entries) {
                if (!out.contains(e.key))
                    out << e.key;
            }
        }
    }
    return out;
}

QString IniConfig::value(const QString &section, const QString &key) const
{
    const QString k = key.toLower();
    const QString *raw = rawValue(section, k);
    if (!raw)
        throw IniError(QStringLiteral("no option '%1' in section '%2'").arg(k, section).toStdString());
    // One count for the whole expansion, shared by the nested calls through the reference. The
    // depth limit alone would not bound the work, as each value may hold many references.
    int references = 0;
    return interpolate(section, k, *raw, 1, references);
}

const IniConfig::Section *IniConfig::find(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

IniConfig::Section *IniConfig::find(const QString &name)
{
    return const_cast<Section *>(static_cast<const IniConfig *>(this)->find(name));
}

const QString *IniConfig::rawValue(const QString &section, const QString &key) const
{
    // Keys are compared exactly, so the caller must pass the key in lower case.
    for (const QString &name : {section, kDefault}) {
        if (const Section *s = find(name)) {
            for (const Entry &e : s->entries) {
                if (e.key == key)
                    return &e.raw;
            }
        }
    }
    return nullptr;
}

QString IniConfig::interpolate(const QString &section, const QString &key, const QString &raw, int depth,
                               int &references) const
{
    // A key that refers to itself ends here: the value asked for has depth 1, so the eleventh
    // nested level throws.
    if (depth > kMaxDepth)
        throw IniError(QStringLiteral("recursion limit exceeded in value substitution: option '%1' in section '%2'")
                           .arg(key, section)
                           .toStdString());
    QString out;
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // A "%" at the very end gives a null character here, and so the error below.
        const QChar next = i + 1 < raw.size() ? raw.at(i + 1) : QChar();
        if (next == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        const int close = next == QLatin1Char('(') ? raw.indexOf(QStringLiteral(")s"), i + 2) : -1;
        if (close < 0)
            throw IniError(
                QStringLiteral("'%' must be followed by '%' or '(', found: '%1' (option '%2' in section '%3')")
                    .arg(raw.mid(i), key, section)
                    .toStdString());
        // For "%(host)s/x", i is 0 and close is 6: ref takes 4 characters from offset 2, and i
        // ends up at 7, the "s", which the loop then steps over.
        const QString ref = raw.mid(i + 2, close - i - 2).toLower();
        const QString *target = rawValue(section, ref);
        if (!target)
            throw IniError(
                QStringLiteral("bad value substitution: option '%1' in section '%2' refers to '%3', which is not set")
                    .arg(key, section, ref)
                    .toStdString());
        if (++references > kMaxReferences)
            throw IniError(QStringLiteral("value substitution follows too many references: option '%1' in section '%2'")
                               .arg(key, section)
                               .toStdString());
        // The lookup stays with the section first asked for, even when the text came from DEFAULT,
        // so a DEFAULT value can pick up the section's own keys.
        out += interpolate(section, ref, *target, depth + 1, references);
        // Checked after each reference and at each depth, so values that multiply through nesting
        // are stopped before they fill the memory.
        if (out.size() > kMaxValueChars)
            throw IniError(QStringLiteral("value substitution grows past 64 KB: option '%1' in section '%2'")
                               .arg(key, section)
                               .toStdString());
        i = close + 1;
    }
    return out;
}
