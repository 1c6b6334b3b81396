#include "exchange/sheets/DelimitedReader.h"

#include "foundation/core/Error.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace qel::exchange {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unused codes stay as they are.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCp1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte));
    }
    return text;
}

// A field without its enclosing apostrophes: the first one always goes, the last only when
// it is one (cutting any last character would lose data).
QString unquotedField(const QString& field)
{
    if (!field.startsWith(QLatin1Char('\'')))
        return field;
    QString value = field.mid(1);
    if (value.endsWith(QLatin1Char('\'')))
        value.chop(1);
    return value;
}

// Reads the records of delimited text as spreadsheet programs write them: a field that begins
// with a double quote runs to the closing one (a doubled quote inside stands for one, and
// separators and line breaks are part of the value); text after the closing quote belongs to
// the field as well. Each record comes with the line it begins on.
class RecordReader {
public:
    RecordReader(const QString& text, QChar separator) : m_text(text), m_separator(separator) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    int line() const { return m_line; }

    QStringList next()
    {
        QStringList fields;
        QString field;
        bool fieldStart = true;
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (fieldStart && c == QLatin1Char('"')) {
                readQuoted(field);
                fieldStart = false;
            } else if (c == m_separator) {
                fields << field;
                field.clear();
                fieldStart = true;
                ++m_at;
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                skipLineBreak();
                break;
            } else {
                field += c;
                fieldStart = false;
                ++m_at;
            }
        }
        fields << field;
        return fields;
    }

private:
    void skipLineBreak()
    {
        if (m_text.at(m_at) == QLatin1Char('\r') && m_at + 1 < m_text.size() && m_text.at(m_at + 1) == QLatin1Char('\n'))
            ++m_at;
        ++m_at;
        ++m_line;
    }
    void readQuoted(QString& field)
    {
        const int opened = m_line;
        ++m_at;
        for (;;) {
            if (m_at >= m_text.size())
                throw Error(QStringLiteral("Zeile %1: Das Anführungszeichen, das hier einen Wert beginnt, wird nicht "
                                           "geschlossen.").arg(opened));
            const QChar c = m_text.at(m_at);
            if (c == QLatin1Char('"')) {
                if (m_at + 1 < m_text.size() && m_text.at(m_at + 1) == QLatin1Char('"')) {
                    field += c;
                    m_at += 2;
                    continue;
                }
                ++m_at;
                return;
            }
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                skipLineBreak();
                field += QLatin1Char('\n');
                continue;
            }
            field += c;
            ++m_at;
        }
    }

    const QString& m_text;
    QChar m_separator;
    qsizetype m_at = 0;
    int m_line = 1;
};

// UTF-16 text without a byte-order mark, by its zero bytes: German text in UTF-16 has a zero
// in the high byte of nearly every character and almost never in the low one.
std::optional<QStringDecoder::Encoding> unmarkedUtf16(const QByteArray& bytes)
{
    const qsizetype pairs = bytes.size() / 2;
    if (pairs == 0)
        return std::nullopt;
    qsizetype zeroFirst = 0;
    qsizetype zeroSecond = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        zeroFirst += bytes[i] == 0 ? 1 : 0;
        zeroSecond += bytes[i + 1] == 0 ? 1 : 0;
    }
    if (zeroSecond * 2 >= pairs && zeroFirst * 8 < pairs)
        return QStringDecoder::Utf16LE;
    if (zeroFirst * 2 >= pairs && zeroSecond * 8 < pairs)
        return QStringDecoder::Utf16BE;
    return std::nullopt;
}

QString decodeUtf16(const QByteArray& bytes, QStringDecoder::Encoding encoding, const QString& refusal)
{
    QStringDecoder utf16(encoding, QStringDecoder::Flag::Stateless);
    const QString text = utf16.decode(bytes);
    if (utf16.hasError() || bytes.size() % 2 != 0)
        throw Error(refusal);
    return text;
}

// Whether a character read as UTF-8 is one these files hold: names, addresses and remarks of
// clubs and their members. These are Latin letters with their signs (Latin-1, Latin Extended-A
// and -B and Additional, combining accents as decomposed umlauts come from some systems), Greek
// and Cyrillic letters for members' names, spacing accents, the punctuation that Windows-1252
// writes in its upper half (dashes, quotes, "…", "‰"), currency signs ("€") and letterlike ones
// ("™", "№").
// German Windows-1252 text decodes to none of these where it happens to be valid UTF-8: "ö" and
// "ü" (F6, FC) begin no UTF-8 sequence, "ä" (E4) would need two signs of 80-BF after it and
// give a CJK character, and "Ö", "×", "Ü", "ß" (D6, D7, DC, DF) before a quote, a dash, "°" or
// "§" (80-BF) give Armenian, Hebrew, Syriac or NKo characters ("Fluß–Ufer": DF 96 is U+07D6).
// Only "Ä" and a few letters foreign to German (Å, Æ, Ç, È) before such a sign fall among the
// Latin letters; that stays ambiguous, and a file with it and a line that is not UTF-8 at all
// is named as mixed.
bool plausibleCharacter(char16_t c)
{
    return c < 0x80 || (c >= 0x00A0 && c <= 0x024F) || (c >= 0x02B0 && c <= 0x04FF) || (c >= 0x1E00 && c <= 0x1EFF)
           || (c >= 0x2000 && c <= 0x206F) || (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x214F);
}

bool plausibleText(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return plausibleCharacter(c.unicode()); });
}

// The first line that reads as UTF-8 with characters beyond ASCII and the first that does not
// (0: none), line numbers from 1. A line counts as UTF-8 when it decodes to plausible text, or
// to any text at all when the file is marked as UTF-8.
struct EncodingSurvey {
    int firstUtf8 = 0;
    int firstOther = 0;
};

EncodingSurvey surveyLines(const QByteArray& bytes, bool marked)
{
    EncodingSurvey survey;
    int line = 1;
    qsizetype start = 0;
    while (start < bytes.size() && (survey.firstUtf8 == 0 || survey.firstOther == 0)) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const QByteArrayView text(bytes.constData() + start, end - start);
        const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = utf8.decode(text);
            const bool isUtf8 = !utf8.hasError() && (marked || plausibleText(decoded));
            int& first = isUtf8 ? survey.firstUtf8 : survey.firstOther;
            if (first == 0)
                first = line;
            if (marked && !isUtf8)
                break;
        }
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
        ++line;
    }
    return survey;
}

Error mixedEncodings(const QString& finding)
{
    return Error(QStringLiteral("Die Datei ist nicht einheitlich kodiert: %1 (wohl Windows-1252). Umlaute und andere "
                                "Sonderzeichen würden falsch gelesen. Bitte die Datei einheitlich (am besten als UTF-8) "
                                "speichern und erneut einlesen.")
                     .arg(finding));
}

// A value holding a NUL character is no text a user typed: the file is binary or read in the
// wrong encoding.
void refuseNul(const QStringList& fields, const QStringList& header, int line)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (!fields[i].contains(QChar(0)))
            continue;
        const QString column = i < header.size() && !header[i].isEmpty() ? header[i] : QString::number(i + 1);
        throw Error(QStringLiteral("Zeile %1, Spalte %2: Der Wert enthält ein NUL-Zeichen (Zeichencode 0); die Datei ist "
                                   "keine Textdatei oder anders kodiert als erkennbar.")
                        .arg(line)
                        .arg(column));
    }
}

} // namespace

QString decodeImportText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return decodeUtf16(bytes.mid(2), bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringLiteral("Die Datei beginnt wie ein UTF-16-Text, ist aber keiner."));
    // A file that begins with the UTF-8 mark is UTF-8: a line that is not is named, and the mark
    // is no part of the first column's name.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArray data = bytes.mid(3);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(data);
        if (!utf8.hasError())
            return text;
        throw mixedEncodings(QStringLiteral("sie ist am Anfang als UTF-8 gekennzeichnet, Zeile %1 ist aber kein UTF-8")
                                 .arg(surveyLines(data, true).firstOther));
    }
    // Without its mark, UTF-16 text of ASCII letters would pass for UTF-8 with NUL characters.
    if (const std::optional<QStringDecoder::Encoding> utf16 = unmarkedUtf16(bytes))
        return decodeUtf16(bytes, *utf16,
                           QStringLiteral("Die Datei sieht wie ein UTF-16-Text ohne Byte-Reihenfolge-Markierung aus, läßt "
                                          "sich aber nicht als solcher lesen. Bitte die Datei als UTF-8 speichern."));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError() && plausibleText(text))
        return text;
    // Some lines are not UTF-8, or read as it only by chance: Windows-1252, unless other lines are
    // UTF-8 (a file put together from two sources), which either way of reading would garble.
    const EncodingSurvey survey = surveyLines(bytes, false);
    if (survey.firstUtf8 > 0)
        throw mixedEncodings(QStringLiteral("Zeile %1 ist als UTF-8 geschrieben, Zeile %2 nicht")
                                 .arg(survey.firstUtf8)
                                 .arg(survey.firstOther));
    return decodeCp1252(bytes);
}

SheetData readDelimitedText(const QByteArray& bytes, QChar separator)
{
    const QString text = decodeImportText(bytes);
    RecordReader reader(text, separator);
    SheetData data;
    bool haveHeader = false;
    while (!reader.atEnd()) {
        const int lineNumber = reader.line();
        const QStringList fields = reader.next();
        if (fields.size() == 1 && fields.front().isEmpty())
            continue;
        refuseNul(fields, data.header, lineNumber);
        if (!haveHeader) {
            for (const QString& field : fields)
                data.header.append(unquotedField(field).trimmed().toUpper());
            haveHeader = true;
            continue;
        }
        if (fields.size() > data.header.size()) {
            data.refused.append(QStringLiteral("Zeile %1: %2 Felder, die Kopfzeile hat nur %3 Spalten; "
                                               "nicht übernommen.")
                                    .arg(lineNumber).arg(fields.size()).arg(data.header.size()));
            continue;
        }
        SheetRow row;
        row.line = lineNumber;
        for (int i = 0; i < fields.size(); ++i)
            row.set(i, SheetCell::ofText(unquotedField(fields[i])));
        data.rows.push_back(std::move(row));
    }
    if (!haveHeader)
        throw Error(QStringLiteral("Die Datei enthält keine Kopfzeile mit Spaltennamen."));
    return data;
}

SheetData readDelimitedFile(const QString& path, QChar separator)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, file.errorString()));
    return readDelimitedText(file.readAll(), separator);
}

} // namespace qel::exchange
