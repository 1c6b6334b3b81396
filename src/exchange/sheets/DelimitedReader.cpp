#include "exchange/sheets/DelimitedReader.h"

#include "foundation/core/Error.h"

#include <QFile>
#include <QStringDecoder>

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

QStringList splitLines(const QString& text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normal.split(QLatin1Char('\n'));
}

} // namespace

QString decodeImportText(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return decodeCp1252(bytes);
}

SheetData readDelimitedText(const QByteArray& bytes, QChar separator)
{
    const QStringList lines = splitLines(decodeImportText(bytes));
    SheetData data;
    int lineNumber = 0;
    bool haveHeader = false;
    for (const QString& line : lines) {
        ++lineNumber;
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(separator);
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
        row.cells.resize(size_t(data.header.size()));
        for (int i = 0; i < fields.size(); ++i)
            row.cells[size_t(i)] = SheetCell::ofText(unquotedField(fields[i]));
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
