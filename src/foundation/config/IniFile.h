#pragma once

#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

namespace qel {

// An INI file read and written the way Windows' profile functions treat it, so that the
// files of existing installations keep working and stay readable for people editing them.
//
// - The file's lines (comments starting with ';' or '#', blank lines, the order of sections
//   and keys) survive load, change and save; only the lines of changed keys are rewritten,
//   as "key=value".
// - Section and key names compare case-insensitively; the spelling first written is kept.
// - A line splits at its first '='; whitespace around key and value is dropped. Values are
//   taken as written: no quotes, no escapes, inline ';' is part of the value.
// - A key that occurs twice in a section reads its first occurrence, as Windows does; the
//   same holds for a section that occurs twice. Lines before the first section header and
//   lines without '=' are kept but are not keys.
// - A new key, comment or blank line goes to the end of its section, before the blank lines
//   that separate it from the next section; a new section goes to the end of the file,
//   after a blank line. So a fresh file is written top to bottom in call order.
// - Files are read as UTF-8, or as Windows-1252 when they are not valid UTF-8 (files of
//   older installations); they are written as UTF-8 with "\n" line ends, atomically.
class IniFile {
public:
    IniFile() = default;

    // Reads the file; a missing file gives an empty IniFile that save() creates.
    // Throws qel::Error when the file exists but cannot be read.
    static IniFile load(const QString& path);
    static IniFile fromText(const QString& text);

    QString fileName() const { return m_fileName; }
    // The text read ended inside a line (no line break after its last characters): a file the
    // program writes never does, one cut off while being written does.
    bool endsInsideLine() const { return m_endsInsideLine; }
    // Writes to the file it was loaded from; throws qel::Error on failure.
    void save() const;
    void saveTo(const QString& path) const;
    // Writes the file with exactly these permissions (e.g. owner read/write only for files
    // that hold passwords); the file never exists with wider ones, not even for a moment.
    void saveTo(const QString& path, QFileDevice::Permissions permissions) const;
    QString toText() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // The value as a decimal integer; the default when the key is missing or not a number.
    int readInt(const QString& section, const QString& key, int defaultValue = 0) const;
    // True for a non-zero integer or J/Ja/Y/Yes/True, false for 0 or N/Nein/No/False (any case);
    // the default for anything else. Numbers come first because the program writes 1 and 0.
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;
    // Decimal point or decimal comma, without thousands separators.
    double readDouble(const QString& section, const QString& key, double defaultValue = 0.0) const;

    // Creates the section and key when missing. Line breaks in the value become blanks,
    // since a value is one line of the file.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, int value);
    // Writes 1 or 0.
    void writeBool(const QString& section, const QString& key, bool value);
    // Writes the shortest exact form with a decimal comma ("0,8"), as German settings files have it;
    // readDouble reads it back.
    void writeDouble(const QString& section, const QString& key, double value);
    // Appends the line ";" + text to the section (created when missing), for writing a fresh
    // file with explanations between its keys.
    void addComment(const QString& section, const QString& text);
    // Appends an empty line to the section, for the layout of a fresh file.
    void addBlankLine(const QString& section);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Removes every section of that name with all its lines.
    void eraseSection(const QString& section);
    // Removes every occurrence of the key in the section, so that it really reads as missing.
    void deleteKey(const QString& section, const QString& key);

private:
    bool m_endsInsideLine = false;
    struct Line {
        enum class Kind { Blank, Comment, Section, Entry, Other };
        Kind kind = Kind::Other;
        QString text;  // the line as it stands in the file
        QString name;  // section name or key
        QString value; // value of an entry
    };

    static Line parseLine(const QString& text);
    int sectionHeader(const QString& section) const;
    int sectionEnd(int header) const;
    int entry(const QString& section, const QString& key) const;
    int insertionPoint(int header) const;
    int ensureSection(const QString& section);
    void appendToSection(const QString& section, Line line);

    QList<Line> m_lines;
    QString m_fileName;
};

} // namespace qel
