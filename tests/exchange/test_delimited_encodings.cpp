// Text files whose encoding cannot be told for sure: read right, or refused naming the lines
// before anything is imported.

#include "SheetFixtures.h"

#include "exchange/sheets/DelimitedReader.h"
#include "exchange/sheets/ImportFile.h"
#include "foundation/core/Error.h"

#include "support/QtPrinters.h"

#include <QHash>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

using exchange::ImportFormat;
using exchange::SheetData;

QByteArray Cp1252Bytes(const QString& text)
{
    // The signs of the code page's upper half these tests write; every other character is Latin-1.
    const QHash<char16_t, char> upperHalf{{u'€', '\x80'}, {u'„', '\x84'}, {u'…', '\x85'}, {u'“', '\x93'},
                                          {u'”', '\x94'}, {u'–', '\x96'}, {u'—', '\x97'}};
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(upperHalf.value(c.unicode(), char(c.unicode())));
    return bytes;
}

QByteArray Utf16Bytes(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// A text file whose encoding cannot be told for sure is named before anything is read into
// rows: lines of two encodings, UTF-16 without its mark, NUL characters. The UTF-8 mark says
// UTF-8 and never reaches a value; Windows-1252 text that happens to be valid UTF-8 is read as
// what it is.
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
        {"UTF-8 mit Markierung", "\xEF\xBB\xBF" + text.toUtf8(), rows, {}},
        {"UTF-8 mit Markierung und einer Windows-1252-Zeile",
         "\xEF\xBB\xBF" + QByteArray("NAME;ORT\r\nMaier;Berlin\r\n") + Cp1252Bytes(QStringLiteral("Müßig;Görlitz\r\n")), {},
         QStringLiteral("Die Datei ist nicht einheitlich kodiert: sie ist am Anfang als UTF-8 gekennzeichnet, Zeile 3 ist "
                        "aber kein UTF-8")},
        {"UTF-8 mit Markierung, ein Zeichen jenseits der lateinischen Schrift", "\xEF\xBB\xBF" + QStringLiteral("NAME;ORT\r\nFlu\u07D6;Görlitz\r\n").toUtf8(),
         {{QStringLiteral("Flu\u07D6"), QStringLiteral("Görlitz")}}, {}},
        // Ö, Ü and ß before a quote or a dash happen to be valid UTF-8, but of no script these files hold.
        {"Windows-1252 mit „Gruß“ und „Fluß–Ufer“",
         Cp1252Bytes(QStringLiteral("NAME;ORT\r\nGruß“;Am Fluß–Ufer\r\nMÜ„;Ö—\r\nMüßig;Görlitz\r\n")),
         {{QStringLiteral("Gruß“"), QStringLiteral("Am Fluß–Ufer")}, {QStringLiteral("MÜ„"), QStringLiteral("Ö—")},
          {QStringLiteral("Müßig"), QStringLiteral("Görlitz")}}, {}},
        {"Windows-1252, ganz als UTF-8 lesbar", Cp1252Bytes(QStringLiteral("NAME;ORT\r\nGruß“;Am Fluß–Ufer\r\n")),
         {{QStringLiteral("Gruß“"), QStringLiteral("Am Fluß–Ufer")}}, {}},
        {"UTF-8 mit einer Windows-1252-Zeile mit „Fluß–Ufer“",
         QStringLiteral("NAME;ORT\r\nMüßig;Görlitz\r\n").toUtf8() + Cp1252Bytes(QStringLiteral("Am Fluß–Ufer;Bonn\r\n")), {},
         QStringLiteral("Die Datei ist nicht einheitlich kodiert: Zeile 2 ist als UTF-8 geschrieben, Zeile 3 nicht")},
        {"UTF-8 mit Namen in griechischer und kyrillischer Schrift und zerlegten Umlauten",
         QStringLiteral("NAME;ORT\r\nΟλγα Σμίρνοβα;Київ – „Süd“\r\nMu\u0308ller;Go\u0308rlitz € 5\r\n").toUtf8(),
         {{QStringLiteral("Ολγα Σμίρνοβα"), QStringLiteral("Київ – „Süd“")},
          {QStringLiteral("Mu\u0308ller"), QStringLiteral("Go\u0308rlitz € 5")}}, {}},
        {"nur ASCII", QByteArray("NAME;ORT\r\nMaier;Berlin\n"), {{QStringLiteral("Maier"), QStringLiteral("Berlin")}}, {}},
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

// Valid UTF-8 is read as UTF-8, signs and other scripts included, unless its Windows-1252
// reading is ordinary text and its UTF-8 reading is not: a character of another script or a sign
// right beside a Latin letter, as German Windows-1252 text gives where it happens to be UTF-8.
TEST(DelimitedEncodings, ValidUtf8IsReadAsWrittenAndWindows1252ThatLooksLikeItIsNot)
{
    struct Case {
        const char* name;
        QByteArray line;  // one line below the header "NAME;ORT"
        QStringList row;  // read so
    };
    const Case cases[] = {
        // UTF-8
        {"Minuszeichen", "Meyer;\xE2\x88\x92" "5", {QStringLiteral("Meyer"), QStringLiteral("\u2212" "5")}},
        {"Pfeil", "Alt \xE2\x86\x92 Neu;x", {QStringLiteral("Alt \u2192 Neu"), QStringLiteral("x")}},
        {"Telefonzeichen", "\xE2\x98\x8E 0341;x", {QStringLiteral("\u260E 0341"), QStringLiteral("x")}},
        {"ein Drittel", "\xE2\x85\x93 Anteil;x", {QStringLiteral("\u2153 Anteil"), QStringLiteral("x")}},
        {"chinesischer Name und Umlaut", "\xE7\x8E\x8B;K\xC3\xB6ln", {QStringLiteral("\u738B"), QStringLiteral("K\u00F6ln")}},
        {"Emoji", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80;x",
         {QStringLiteral("Gr\u00FC\u00DFe ") + QString::fromUcs4(U"\U0001F600"), QStringLiteral("x")}},
        {"polnisch, tschechisch, türkisch, vietnamesisch", QStringLiteral("Łukasz Dvořák;Şükrü Nguyễn").toUtf8(),
         {QStringLiteral("Łukasz Dvořák"), QStringLiteral("Şükrü Nguyễn")}},
        // Windows-1252
        {"„Gruß“", Cp1252Bytes(QStringLiteral("Gruß“;x")), {QStringLiteral("Gruß“"), QStringLiteral("x")}},
        {"„Fluß–Ufer“", Cp1252Bytes(QStringLiteral("Fluß–Ufer;x")), {QStringLiteral("Fluß–Ufer"), QStringLiteral("x")}},
        {"„Straße„Ost““", Cp1252Bytes(QStringLiteral("Straße„Ost“;x")), {QStringLiteral("Straße„Ost“"), QStringLiteral("x")}},
        {"„Café – Ost“", QByteArray("Caf\xE9\xA0\x96 Ost;x"), {QStringLiteral("Caf\u00E9\u00A0\u2013 Ost"), QStringLiteral("x")}},
        {"Euro", Cp1252Bytes(QStringLiteral("5 €;x")), {QStringLiteral("5 €"), QStringLiteral("x")}},
        {"nur ASCII", "Maier;Berlin", {QStringLiteral("Maier"), QStringLiteral("Berlin")}},
    };
    for (const Case& c : cases) {
        const SheetData data = exchange::readDelimitedText("NAME;ORT\r\n" + c.line + "\r\n", QLatin1Char(';'));
        ASSERT_EQ(data.rows.size(), 1u) << c.name;
        EXPECT_EQ(exchange::rowTexts(data.rows[0], 2), c.row) << c.name;
    }
    // Lines of both kinds of UTF-8 text are one file.
    const SheetData both = exchange::readDelimitedText(
        QByteArray("NAME;ORT\r\nM\xC3\xBCller;K\xC3\xB6ln\r\nMeyer;\xE2\x88\x92" "5\r\n"), QLatin1Char(';'));
    ASSERT_EQ(both.rows.size(), 2u);
    EXPECT_EQ(exchange::rowTexts(both.rows[0], 2), (QStringList{QStringLiteral("Müller"), QStringLiteral("Köln")}));
    EXPECT_EQ(exchange::rowTexts(both.rows[1], 2), (QStringList{QStringLiteral("Meyer"), QStringLiteral("\u2212" "5")}));
    // A file marked as UTF-8 with a Windows-1252 line names it and a UTF-8 line.
    try {
        exchange::readDelimitedText(QByteArray("\xEF\xBB\xBFNAME;ORT\r\nM\xC3\xBCller;K\xC3\xB6ln\r\n")
                                        + Cp1252Bytes(QStringLiteral("Öde;Zürich\r\n")),
                                    QLatin1Char(';'));
        ADD_FAILURE() << "gelesen";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Die Datei ist nicht einheitlich kodiert: sie ist am Anfang als UTF-8 "
                                                          "gekennzeichnet, Zeile 2 ist als UTF-8 geschrieben, Zeile 3 aber nicht")))
            << e.message().toStdString();
    }
}

} // namespace
} // namespace qel
