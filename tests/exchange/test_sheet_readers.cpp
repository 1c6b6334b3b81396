#include "SheetFixtures.h"

#include "exchange/sheets/DelimitedReader.h"
#include "exchange/sheets/ImportFile.h"
#include "foundation/core/Error.h"

#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qel {
namespace {

using exchange::ImportFormat;
using exchange::SheetData;
using test::FixtureSheet;

QStringList cellTexts(const SheetData& data, size_t row)
{
    QStringList values;
    for (const exchange::SheetCell& cell : data.rows.at(row).cells)
        values.append(exchange::cellText(cell));
    return values;
}

TEST(DelimitedReader, ReadsEveryEncodingAndLineEnd)
{
    const FixtureSheet sheet{QStringLiteral("x"), {QStringLiteral("name"), QStringLiteral("ort")},
                             {{QStringLiteral("Müßig"), QStringLiteral("Görlitz")}, {QStringLiteral("Öde"), QStringLiteral("")}}};
    for (auto encoding : {test::TextEncoding::Utf8Bom, test::TextEncoding::Utf8, test::TextEncoding::Windows1252}) {
        for (const QString& end : {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")}) {
            const SheetData data = exchange::readDelimitedText(test::delimitedBytes(sheet, QLatin1Char(';'), encoding, end),
                                                               QLatin1Char(';'));
            EXPECT_EQ(data.header, (QStringList{QStringLiteral("NAME"), QStringLiteral("ORT")}));
            ASSERT_EQ(data.rows.size(), 2u);
            EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("Müßig"), QStringLiteral("Görlitz")}));
            EXPECT_EQ(cellTexts(data, 1), (QStringList{QStringLiteral("Öde"), QString()}));
            EXPECT_EQ(data.rows[1].line, 3);
        }
    }
}

TEST(DelimitedReader, WindowsCodePageCharactersBeyondLatin1)
{
    // 0x80 is the euro sign and 0x84 the low double quote in Windows-1252.
    const SheetData data = exchange::readDelimitedText(QByteArray("A;B\r\n\x80 12;\x84x\x93\r\n"), QLatin1Char(';'));
    EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("€ 12"), QStringLiteral("„x“")}));
}

TEST(DelimitedReader, ApostrophesSeparatorsAndFieldCounts)
{
    const QByteArray bytes = "'PLZ'\t'MNR'\tNAME\n"
                             "'0815'\t'12\tohne Schluss\n"
                             "1\t2\t3\t4\n"
                             "nur eins\n"
                             "\n";
    const SheetData data = exchange::readDelimitedText(bytes, QLatin1Char('\t'));
    EXPECT_EQ(data.header, (QStringList{QStringLiteral("PLZ"), QStringLiteral("MNR"), QStringLiteral("NAME")}));
    ASSERT_EQ(data.rows.size(), 2u);
    // A leading apostrophe goes; a closing one only when it is one.
    EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("0815"), QStringLiteral("12"), QStringLiteral("ohne Schluss")}));
    // Fewer fields fill from the left.
    EXPECT_EQ(cellTexts(data, 1), (QStringList{QStringLiteral("nur eins"), QString(), QString()}));
    EXPECT_EQ(data.rows[1].line, 4);
    // More fields than the header: refused with its line.
    ASSERT_EQ(data.refused.size(), 1);
    EXPECT_TRUE(data.refused[0].startsWith(QStringLiteral("Zeile 3:"))) << data.refused[0];
}

TEST(DelimitedReader, AFileWithoutHeaderIsRefused)
{
    EXPECT_THROW(exchange::readDelimitedText(QByteArray("\r\n\r\n"), QLatin1Char(';')), Error);
}

class WorkbookReaders : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;

    const FixtureSheet m_sheet{
        QStringLiteral("Zähler"),
        {QStringLiteral("ZNUMMER"), QStringLiteral("GUTHABEN"), QStringLiteral("DATUM"), QStringLiteral("INFO")},
        {{QStringLiteral("z_4711"), 12.34, QDate(2024, 2, 29), QStringLiteral("Gärtnerweg")},
         {QStringLiteral("'0815'"), 1067.0, QDate(1999, 12, 31), QStringLiteral("")},
         {QStringLiteral("z_4711"), 0.1, QDate(2024, 2, 29), QStringLiteral("Gärtnerweg")}}};
    const FixtureSheet m_notes{QStringLiteral("Notizen"), {QStringLiteral("TEXT")}, {{QStringLiteral("nichts")}}};
};

TEST_F(WorkbookReaders, XlsxCellsStringsDatesFormulasAndSheets)
{
    test::writeXlsx(path(QStringLiteral("a.xlsx")), {m_sheet, m_notes}, true);
    EXPECT_EQ(exchange::importSheetNames(ImportFormat::Xlsx, path(QStringLiteral("a.xlsx"))),
              (QStringList{QStringLiteral("Zähler"), QStringLiteral("Notizen")}));
    const SheetData data = exchange::readImportFile(ImportFormat::Xlsx, path(QStringLiteral("a.xlsx")),
                                                    QStringLiteral("Zähler"), QLatin1Char(';'));
    EXPECT_EQ(data.header.size(), 5);
    ASSERT_EQ(data.rows.size(), 3u);
    EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("z_4711"), QStringLiteral("12.34"), QStringLiteral("29.02.2024"),
                                           QStringLiteral("Gärtnerweg"), QStringLiteral("6")}));
    // Both apostrophes of a quoted spreadsheet text go, the leading zero stays.
    EXPECT_EQ(cellTexts(data, 1)[0], QStringLiteral("0815"));
    EXPECT_EQ(cellTexts(data, 1)[1], QStringLiteral("1067"));
    EXPECT_EQ(cellTexts(data, 2)[1], QStringLiteral("0.1"));
    EXPECT_EQ(data.rows[0].cells[2].kind, exchange::SheetCell::Kind::Date);
    EXPECT_EQ(exchange::columnTypeName(data, 1), QStringLiteral("Float"));
    EXPECT_EQ(exchange::columnTypeName(data, 2), QStringLiteral("DateTime"));
    const SheetData notes = exchange::readImportFile(ImportFormat::Xlsx, path(QStringLiteral("a.xlsx")),
                                                     QStringLiteral("Notizen"), QLatin1Char(';'));
    EXPECT_EQ(cellTexts(notes, 0), QStringList{QStringLiteral("nichts")});
}

TEST_F(WorkbookReaders, XlsCellsAndSheets)
{
    test::writeXls(path(QStringLiteral("a.xls")), {m_sheet, m_notes});
    EXPECT_EQ(exchange::importSheetNames(ImportFormat::Xls, path(QStringLiteral("a.xls"))),
              (QStringList{QStringLiteral("Zähler"), QStringLiteral("Notizen")}));
    const SheetData data = exchange::readImportFile(ImportFormat::Xls, path(QStringLiteral("a.xls")),
                                                    QStringLiteral("Zähler"), QLatin1Char(';'));
    ASSERT_EQ(data.rows.size(), 3u);
    EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("z_4711"), QStringLiteral("12.34"), QStringLiteral("29.02.2024"),
                                           QStringLiteral("Gärtnerweg")}));
    EXPECT_EQ(cellTexts(data, 1), (QStringList{QStringLiteral("0815"), QStringLiteral("1067"), QStringLiteral("31.12.1999"), QString()}));
}

TEST_F(WorkbookReaders, UnreadableFilesGiveAGermanMessage)
{
    test::writeBytes(path(QStringLiteral("kaputt.xlsx")), "kein Archiv");
    test::writeBytes(path(QStringLiteral("kaputt.xls")), "kein Excel");
    for (auto format : {ImportFormat::Xls, ImportFormat::Xlsx}) {
        const QString file = path(format == ImportFormat::Xls ? QStringLiteral("kaputt.xls") : QStringLiteral("kaputt.xlsx"));
        try {
            exchange::importSheetNames(format, file);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("keine lesbare Excel-Datei"))) << error.message();
        }
    }
}

TEST(ImportFile, PreselectsTheLastSheetNamedLikeTheFile)
{
    EXPECT_EQ(exchange::importBaseName(QStringLiteral("/tmp/Mitglieder.2024.xlsx")), QStringLiteral("Mitglieder"));
    const QStringList sheets{QStringLiteral("Mitglieder_alt"), QStringLiteral("Notizen"), QStringLiteral("Mitglieder"),
                             QStringLiteral("Tabelle1")};
    EXPECT_EQ(exchange::preselectedSheet(sheets, QStringLiteral("Mitglieder")), 2);
    EXPECT_EQ(exchange::preselectedSheet(sheets, QStringLiteral("Zähler")), -1);
}

} // namespace
} // namespace qel
