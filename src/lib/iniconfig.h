#pragma once

#include <QString>
#include <QVector>

#include <stdexcept>

// Errors of reading, interpolating or writing a configuration file.
class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The configuration file format: sections in brackets, "key = value" or
// "key: value" lines, "#" and ";" comment lines, indented continuation lines.
// Key names are case-insensitive and kept in lower case, so they are written
// back in lower case. Values may refer to other keys of their section (or of
// DEFAULT) as %(name)s; a literal percent sign is written %%. Comments are
// not kept when the file is written back.
class IniConfig final {
public:
    struct Entry {
        QString key; // lower case
        QString raw; // as written, before interpolation
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };

    // Parse text; throws IniError on a malformed line, a duplicate section or key,
    // or a key before the first section header.
    void parse(const QString &text);
    // Read a UTF-8 file; throws IniError, naming the file (and the line where
    // there is one), when it cannot be read, is over 1 MB, is not UTF-8 text
    // (a NUL byte, a file saved in another encoding) or cannot be parsed.
    void load(const QString &path);
    // Write every section atomically (temporary file, then rename), readable
    // and writable by the owner only.
    void save(const QString &path) const;
    [[nodiscard]] QString toText() const;

    [[nodiscard]] bool hasSection(const QString &name) const;
    void addSection(const QString &name); // throws IniError when present
    // Sets (or adds) a raw value; the key is lower-cased.
    void set(const QString &section, const QString &key, const QString &raw);
    // Keys of the section in file order, DEFAULT's keys that the section lacks after them.
    [[nodiscard]] QStringList keys(const QString &section) const;
    // The interpolated value; throws IniError on a bad '%', a missing reference,
    // nesting deeper than 10, or a value growing past 64 KB.
    [[nodiscard]] QString value(const QString &section, const QString &key) const;

private:
    [[nodiscard]] const Section *find(const QString &name) const;
    [[nodiscard]] Section *find(const QString &name);
    [[nodiscard]] const QString *rawValue(const QString &section, const QString &key) const;
    [[nodiscard]] QString interpolate(const QString &section, const QString &key, const QString &raw, int depth,
                                      int &references) const;

    QVector<Section> m_sections; // DEFAULT, when present, is kept among them
};
