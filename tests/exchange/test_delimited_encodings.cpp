// Text files whose encoding cannot be told for sure: read right, or refused naming the lines
// before anything is imported.

#include "SheetFixtures.h"

#include "exchange/sheets/ImportFile.h"
#include "foundation/core/Error.h"

#include "support/QtPrinters.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

using exchange::ImportFormat;
using exchange::SheetData;

QByteArray Cp1252Bytes(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode()));
    return bytes;
}

QByteArray Utf16Bytes(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// A text file whose encoding cannot be told for sure is named before anything is read into
// rows: lines of two encodings, UTF-16 without its mark, NUL characters.
TEST(DelimitedEncodings, FilesOfUnclearEncodingAreReadRightOrRefusedByLine)
{
    const QString text = QStringLiteral("NAME;ORT\r\nMüßig;Görlitz\r\nÖde;Zürich\r\n");
    const QList<QStringList> rows = {{QStringLiteral("Müßig"), QStringLiteral("Görlitz")},
                                     {QStringLiteral("Öde"), QStringLiteral("Zürich")}};
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<QStringList> rows;  // read so
        QString refusal;          // or refused with it
    };
    const Case cases[] = {
        {"UTF-8", text.toUtf8(), rows, {}},
        {"Windows-1252", Cp1252Bytes(text), rows, {}},
        {"UTF-8 mit einer Windows-1252-Zeile",
         QByteArray("NAME;ORT\r\nMaier;Berlin\r\n") + QStringLiteral("Müßig;Görlitz\r\n").toUtf8()
             + Cp1252Bytes(QStringLiteral("Öde;Zürich\r\n")) + QStringLiteral("Bär;Köln\r\n").toUtf8(),
         {}, QStringLiteral("Die Datei ist nicht einheitlich kodiert: Zeile 3 ist als UTF-8 geschrieben, Zeile 4 nicht")},
        {"Windows-1252 mit einer UTF-8-Zeile, nur LF",
         Cp1252Bytes(QStringLiteral("NAME;ORT\nÖde;Zürich\n")) + QStringLiteral("Müßig;Görlitz\n").toUtf8(), {},
         QStringLiteral("Zeile 3 ist als UTF-8 geschrieben, Zeile 2 nicht")},
        {"UTF-16 LE ohne Markierung", Utf16Bytes(text, QStringConverter::Utf16LE), rows, {}},
        {"UTF-16 BE ohne Markierung", Utf16Bytes(text, QStringConverter::Utf16BE), rows, {}},
        {"abgeschnittenes UTF-16 ohne Markierung", Utf16Bytes(text, QStringConverter::Utf16LE).chopped(1), {},
         QStringLiteral("Die Datei sieht wie ein UTF-16-Text ohne Byte-Reihenfolge-Markierung aus")},
        {"NUL-Zeichen in einem Wert", QByteArray("NAME;ORT\r\nMaier;Berlin\r\nMa") + '\0' + "ier;Bonn\r\n", {},
         QStringLiteral("Zeile 3, Spalte NAME: Der Wert enthält ein NUL-Zeichen")},
        {"NUL-Zeichen in der Kopfzeile", QByteArray("NAME;") + '\0' + "\r\nMaier;Berlin\r\n", {},
         QStringLiteral("Zeile 1, Spalte 2: Der Wert enthält ein NUL-Zeichen")},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("mitglieder.csv"));
        test::writeBytes(file, c.bytes);
        try {
            const SheetData data = exchange::readImportFile(ImportFormat::Delimited, file, {}, QLatin1Char(';'));
            EXPECT_TRUE(c.refusal.isEmpty()) << c.name << ": gelesen";
            EXPECT_EQ(data.header, (QStringList{QStringLiteral("NAME"), QStringLiteral("ORT")})) << c.name;
            ASSERT_EQ(data.rows.size(), size_t(c.rows.size())) << c.name;
            for (size_t r = 0; r < data.rows.size(); ++r)
                EXPECT_EQ(exchange::rowTexts(data.rows[r], int(data.header.size())), c.rows[qsizetype(r)]) << c.name;
        } catch (const Error& e) {
            EXPECT_FALSE(c.refusal.isEmpty()) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.refusal)) << c.name << ": " << e.message().toStdString();
        }
    }
}

} // namespace
} // namespace qel
