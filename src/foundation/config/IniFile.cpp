/*
 * Implements IniFile as a list of parsed lines that keep their original text, so a load followed
 * by a save reproduces unchanged lines. load decodes the bytes and fromText splits them into Line
 * records. The readers find the first matching entry through sectionHeader and entry, then convert
 * its stored value. The writers replace one entry's text, or insert new lines at insertionPoint
 * after ensureSection has made sure the section exists. saveTo joins the line texts with "\n" and
 * commits them through QSaveFile.
 */
#include "foundation/config/IniFile.h"

#include "foundation/core/Error.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace qel {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// A file with a byte order mark is read in its encoding (editors save UTF-16 so); files of
// older installations were written in the Windows code page, so a file that is not valid
// UTF-8 is taken to be one of them.
QString decodeFileContent(const QByteArray& bytes)
{
    // encodingForData reports the byte order mark's encoding. A non-UTF-8 mark is decoded
    // directly; UTF-8 is taken here only when the bytes truly start with its mark. Everything else
    // goes through the strict UTF-8 check below, so invalid bytes still reach the Windows-1252
    // fallback.
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        if (*marked != QStringConverter::Utf8 || bytes.startsWith("\xef\xbb\xbf")) {
            QStringDecoder decode(*marked);  // drops the mark
            return decode(bytes);
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    // hasError covers the whole buffer, so a single invalid byte sends the whole file to the
    // fallback.
    if (!utf8.hasError())
        return text;
    QStringDecoder windows1252("windows-1252");
    // A decoder requested by name is invalid when Qt lacks that codec, hence the check.
    if (windows1252.isValid())
        return windows1252(bytes);
    return QString::fromLatin1(bytes); // Qt without ICU: right for everything but 0x80..0x9F
}

QString oneLine(const QString& value)
{
    QString line = value;
    // CR LF is replaced first, so "a\r\nb" becomes "a b" and not "a  b".
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace

IniFile IniFile::load(const QString& path)
{
    IniFile ini;
    QFile file(path);
    // A missing file is not an error: the IniFile stays empty but keeps the path, so save()
    // creates the file.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
        ini = fromText(decodeFileContent(bytes));
    }
    ini.m_fileName = path;
    return ini;
}

IniFile IniFile::fromText(const QString& text)
{
    IniFile ini;
    // Lines end in LF, CR LF or CR alone (older Mac editors).
    QString unified = text;
    // CR LF must become LF before lone CRs are replaced, or each CR LF would turn into two line
    // breaks.
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and "", and the trailing "" is dropped. "a\nb" keeps both
    // lines and sets m_endsInsideLine. An empty text keeps one blank line.
    if (unified.endsWith(QLatin1Char('\n')))
        lines.removeLast(); // the last line's terminator, not an empty line
    else
        ini.m_endsInsideLine = !unified.isEmpty();
    for (const QString& line : lines)
        ini.m_lines.append(parseLine(line));
    return ini;
}

void IniFile::save() const
{
    // An IniFile made by fromText has no file name, so only saveTo can write it.
    if (m_fileName.isEmpty())
        throw Error(QStringLiteral("Die INI-Datei hat keinen Dateinamen."));
    saveTo(m_fileName);
}

void IniFile::saveTo(const QString& path) const
{
    saveTo(path, {});
}

void IniFile::saveTo(const QString& path, QFileDevice::Permissions permissions) const
{
    // QSaveFile writes a temporary file and renames it only on commit, so a failed write leaves
    // the old file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(path));
    // Set on the temporary file before it takes the final name.
    if (permissions != QFileDevice::Permissions() && !file.setPermissions(permissions))
        throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(path));
    const QByteArray bytes = toText().toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(path));
}

QString IniFile::toText() const
{
    QString text;
    // Every line gets "\n", including the last one, so a file read with CR LF ends or without a
    // final break is written with LF ends throughout.
    for (const Line& line : m_lines) {
        text += line.text;
        text += QLatin1Char('\n');
    }
    return text;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int index = entry(section, key);
    // A key that is present with an empty value returns "", not the default.
    return index < 0 ? defaultValue : m_lines[index].value;
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    // The conversion is decimal only, so "0x10" and an empty value give the default.
    const int value = readString(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QString text = readString(section, key).toLower();
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber);
    // Any integer counts, so "2" and "-1" read as true.
    if (isNumber)
        return number != 0;
    static const QStringList yes{"j", "ja", "y", "yes", "true"};
    static const QStringList no{"n", "nein", "no", "false"};
    if (yes.contains(text))
        return true;
    if (no.contains(text))
        return false;
    return defaultValue;
}

double IniFile::readDouble(const QString& section, const QString& key, double defaultValue) const
{
    QString text = readString(section, key);
    // "0,8" reads as 0.8. "1.234,5" becomes "1.234.5", fails to convert and gives the default.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : defaultValue;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // The value is cleaned the way parseLine trims a read value, so comparing it with the stored
    // value is meaningful.
    const QString cleanValue = oneLine(value).trimmed(); // as it will read back
    const int index = entry(section, key);
    if (index < 0) {
        const QString cleanKey = key.trimmed();
        appendToSection(section, Line{Line::Kind::Entry, cleanKey + QLatin1Char('=') + cleanValue, cleanKey,
                                      cleanValue});
        return;
    }
    Line& line = m_lines[index];
    // For example, "Key = 1" keeps its spacing when 1 is written again. A changed value rewrites
    // the line as name=value, keeping the key's spelling from the file.
    if (line.value == cleanValue)
        return; // leave the line as its author formatted it
    line.value = cleanValue;
    line.text = line.name + QLatin1Char('=') + cleanValue;
}

void IniFile::writeInt(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeDouble(const QString& section, const QString& key, double value)
{
    // Fifteen significant digits, then a decimal comma, so 0.8 is written as "0,8". A value such
    // as 1e+20 has no point to replace.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    writeString(section, key, text);
}

void IniFile::addComment(const QString& section, const QString& text)
{
    // The leading ';' makes parseLine classify the line as a comment, whatever the text contains.
    appendToSection(section, parseLine(QLatin1Char(';') + oneLine(text)));
}

void IniFile::addBlankLine(const QString& section)
{
    appendToSection(section, Line{Line::Kind::Blank, {}, {}, {}});
}

bool IniFile::sectionExists(const QString& section) const
{
    return sectionHeader(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return entry(section, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line& line : m_lines) {
        // A section that occurs twice is listed once, in the spelling of its first occurrence.
        if (line.kind == Line::Kind::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    const int header = sectionHeader(section);
    if (header < 0)
        return names;
    for (int i = header + 1; i < sectionEnd(header); ++i) {
        const Line& line = m_lines[i];
        // Only the first section of that name is scanned, the one the readers use.
        if (line.kind == Line::Kind::Entry && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

void IniFile::eraseSection(const QString& section)
{
    // The header is searched again after each removal, so duplicate sections all go. The blank
    // lines before the next header belong to the removed range.
    for (int header = sectionHeader(section); header >= 0; header = sectionHeader(section))
        m_lines.remove(header, sectionEnd(header) - header);
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    // entry looks only in the first section of that name, so the loop removes every occurrence
    // there, the one readString would find.
    for (int index = entry(section, key); index >= 0; index = entry(section, key))
        m_lines.removeAt(index);
}

IniFile::Line IniFile::parseLine(const QString& text)
{
    // Classification uses the trimmed text, but each Line stores the untrimmed original so that it
    // is written back unchanged.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Line{Line::Kind::Blank, text, {}, {}};
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return Line{Line::Kind::Comment, text, {}, {}};
    if (trimmed.startsWith(QLatin1Char('['))) {
        const int close = trimmed.indexOf(QLatin1Char(']'));
        // "[DB]" gives close 3 and mid(1, 2), which is "DB". Without a ']' the rest of the line is
        // the name, so "[DB" also gives "DB".
        const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return Line{Line::Kind::Section, text, name, {}};
    }
    const int equals = trimmed.indexOf(QLatin1Char('='));
    const QString key = trimmed.left(equals).trimmed();
    // "=x" has an empty key and "text" has no '=', so both are kept as Other. "Key=a=b" gives key
    // "Key" and value "a=b".
    if (equals < 0 || key.isEmpty())
        return Line{Line::Kind::Other, text, {}, {}};
    return Line{Line::Kind::Entry, text, key, trimmed.mid(equals + 1).trimmed()};
}

int IniFile::sectionHeader(const QString& section) const
{
    const QString name = section.trimmed();
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name, name))
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    int end = header + 1;
    // The end is exclusive and runs to the next header or the end of the list, so comments and
    // blank lines belong to the section before them.
    while (end < m_lines.size() && m_lines[end].kind != Line::Kind::Section)
        ++end;
    return end;
}

int IniFile::entry(const QString& section, const QString& key) const
{
    const int header = sectionHeader(section);
    if (header < 0)
        return -1;
    const QString name = key.trimmed();
    // The first match wins, mirroring the Windows reading of duplicate keys.
    for (int i = header + 1; i < sectionEnd(header); ++i) {
        if (m_lines[i].kind == Line::Kind::Entry && sameName(m_lines[i].name, name))
            return i;
    }
    return -1;
}

// The blank lines before the next section's header keep separating the sections; in the
// last section nothing follows, so lines are appended in call order.
int IniFile::insertionPoint(int header) const
{
    const int end = sectionEnd(header);
    if (end == m_lines.size())
        return end;
    int point = end;
    // With [A], k=1, blank, [B], header 0 gives end 3 and point 2, so a new key goes before the
    // blank line. The loop stops at header + 1, so a section holding only blank lines inserts
    // straight after its header.
    while (point > header + 1 && m_lines[point - 1].kind == Line::Kind::Blank)
        --point;
    return point;
}

int IniFile::ensureSection(const QString& section)
{
    const int header = sectionHeader(section);
    if (header >= 0)
        return header;
    // The blank line is skipped for an empty list or one already ending in a blank line, so a
    // fresh file does not start with a blank line.
    if (!m_lines.isEmpty() && m_lines.last().kind != Line::Kind::Blank)
        m_lines.append(Line{Line::Kind::Blank, {}, {}, {}});
    const QString name = section.trimmed();
    m_lines.append(Line{Line::Kind::Section, QLatin1Char('[') + name + QLatin1Char(']'), name, {}});
    return m_lines.size() - 1;
}

void IniFile::appendToSection(const QString& section, Line line)
{
    // ensureSection may append lines, so the insertion point is computed only after it returns.
    const int header = ensureSection(section);
    m_lines.insert(insertionPoint(header), std::move(line));
}

} // namespace qel
