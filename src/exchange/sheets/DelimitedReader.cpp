#include "exchange/sheets/DelimitedReader.h"

#include "foundation/core/Error.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace qel::exchange {

namespace {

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

// Characters of the scripts and signs these files hold around Latin words: Latin letters with
// their signs (Latin-1, Latin Extended-A and -B and Additional, combining accents as decomposed
// umlauts come from some systems), the punctuation that Windows-1252 writes in its upper half
// (dashes, quotes, "…", "‰"), currency signs ("€") and letterlike ones ("™", "№").
bool latinTextCharacter(char32_t c)
{
    return c < 0x0250 || (c >= 0x0300 && c <= 0x036F) || (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0x2000 && c <= 0x206F)
           || (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x214F);
}

bool latinLetter(char32_t c)
{
    return QChar::isLetter(c) && QChar::script(c) == QChar::Script_Latin;
}

// Whether text read as UTF-8 is ordinary text: no character of another script or another sign
// standing right beside a Latin letter (inside or at the end of a Latin word). German
// Windows-1252 text that happens to be valid UTF-8 reads so: "ß", "Ü" or "Ö" before a quote or a
// dash (80-BF) give NKo, Syriac or Hebrew characters ("Fluß–Ufer": DF 96 is U+07D6), a small "à"
// to "ï" before two such signs a CJK character ("Café – Ost": E9 A0 96 is U+9816). A name in
// another script, a minus sign, an arrow or an emoji stand apart from Latin letters.
bool ordinaryUtf8Text(const QString& text)
{
    const QList<uint> chars = text.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (latinTextCharacter(chars[i]))
            continue;
        if ((i > 0 && latinLetter(chars[i - 1])) || (i + 1 < chars.size() && latinLetter(chars[i + 1])))
            return false;
    }
    return true;
}

// Whether valid UTF-8 bytes read as Windows-1252 are ordinary text: each of their sequences a
// letter that ends a word, followed by punctuation (a quote, a dash, "…", "°", "§", a no-break
// space). UTF-8 text read so shows signs no one writes behind a letter ("Ã¶", "â†’", "çŽ‹"):
// "Ã", "Â" and "â" lead nearly every UTF-8 letter and sign a German file holds.
bool ordinaryCp1252Reading(QByteArrayView bytes)
{
    static const QByteArray punctuation("\x80\x82\x84\x85\x8B\x91\x92\x93\x94\x96\x97\x9B\xA0\xA7\xAB\xB0\xB4\xBB");
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80)
            continue;
        const bool letter = (lead >= 0xC4 && lead <= 0xDF && lead != 0xD7) || (lead >= 0xE0 && lead <= 0xEF && lead != 0xE2)
                            || (lead >= 0xF0 && lead <= 0xF4);
        if (!letter)
            return false;
        const int following = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        for (int k = 1; k <= following; ++k) {
            if (i + k >= bytes.size() || !punctuation.contains(bytes[i + k]))
                return false;
        }
        i += following;
    }
    return true;
}

// How a line with characters beyond ASCII reads: valid UTF-8 is UTF-8, unless its Windows-1252
// reading is ordinary text and its UTF-8 reading is not.
bool readsAsUtf8(QByteArrayView line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(line);
    if (utf8.hasError())
        return false;
    return ordinaryUtf8Text(decoded) || !ordinaryCp1252Reading(line);
}

// The first line that reads as UTF-8 with characters beyond ASCII and the first that does not
// (0: none), line numbers from 1. In a file marked as UTF-8 every line that decodes counts as
// UTF-8.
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
            bool isUtf8 = false;
            if (marked) {
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString decoded = utf8.decode(text);
                isUtf8 = !utf8.hasError();
            } else {
                isUtf8 = readsAsUtf8(text);
            }
            int& first = isUtf8 ? survey.firstUtf8 : survey.firstOther;
            if (first == 0)
                first = line;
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
        const EncodingSurvey survey = surveyLines(data, true);
        if (survey.firstUtf8 > 0)
            throw mixedEncodings(QStringLiteral("sie ist am Anfang als UTF-8 gekennzeichnet, Zeile %1 ist als UTF-8 "
                                                "geschrieben, Zeile %2 aber nicht")
                                     .arg(survey.firstUtf8)
                                     .arg(survey.firstOther));
        throw mixedEncodings(QStringLiteral("sie ist am Anfang als UTF-8 gekennzeichnet, Zeile %1 ist aber kein UTF-8")
                                 .arg(survey.firstOther));
    }
    // Without its mark, UTF-16 text of ASCII letters would pass for UTF-8 with NUL characters.
    if (const std::optional<QStringDecoder::Encoding> utf16 = unmarkedUtf16(bytes))
        return decodeUtf16(bytes, *utf16,
                           QStringLiteral("Die Datei sieht wie ein UTF-16-Text ohne Byte-Reihenfolge-Markierung aus, läßt "
                                          "sich aber nicht als solcher lesen. Bitte die Datei als UTF-8 speichern."));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError() && ordinaryUtf8Text(text))
        return text;
    // Some lines are not UTF-8, or read as it only by chance: Windows-1252, unless other lines are
    // UTF-8 (a file put together from two sources), which either way of reading would garble.
    const EncodingSurvey survey = surveyLines(bytes, false);
    if (survey.firstOther == 0 && !utf8.hasError())
        return text;
    if (survey.firstUtf8 > 0)
        throw mixedEncodings(QStringLiteral("Zeile %1 ist als UTF-8 geschrieben, Zeile %2 nicht")
                                 .arg(survey.firstUtf8)
                                 .arg(survey.firstOther));
    return windows1252Text(bytes);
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
            // A spreadsheet writes empty fields up to the widest row: no columns.
            while (!data.header.isEmpty() && data.header.last().isEmpty())
                data.header.removeLast();
            haveHeader = true;
            continue;
        }
        // Empty fields beyond the header are those separators too; a value there has no column.
        const auto beyond = std::find_if(fields.cbegin() + std::min(fields.size(), data.header.size()), fields.cend(),
                                         [](const QString& field) { return !unquotedField(field).trimmed().isEmpty(); });
        if (beyond != fields.cend()) {
            data.refused.append(QStringLiteral("Zeile %1: %2 Felder, die Kopfzeile hat nur %3 Spalten; "
                                               "nicht übernommen.")
                                    .arg(lineNumber).arg(fields.size()).arg(data.header.size()));
            continue;
        }
        SheetRow row;
        row.line = lineNumber;
        for (int i = 0; i < std::min(fields.size(), data.header.size()); ++i)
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
