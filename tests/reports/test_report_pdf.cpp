// PDF output read back with poppler, the QR code read back with zbar, and the exports.

#include "ProcessLocale.h"
#include "ReportTestSupport.h"
#include "Workbooks.h"

#include "foundation/core/Error.h"
#include "reports/ReportExport.h"
#include "reports/ReportRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace qel;
using namespace qel::reports;
using qel::test::layout;
using qel::test::makeRows;
using qel::test::runTool;

namespace {

// Reports whether the named program is on the PATH (findExecutable returns an empty string when it
// is not), so tests that need poppler or zbar can be skipped instead of failing.
bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Shared layout: each page header fills in [Page] and [TotalPages], and the frxTab table prints a
// name column and a right-aligned amount column, formatted ",0.00" and summed. The page-count and
// sum checks below depend on this exact layout.
const QString ListXml = QStringLiteral(R"(<report>
    <band type="pageheader" name="Kopf" height="8"><text width="120" height="6">Mitgliederliste Seite [Page] von [TotalPages]</text></band>
    <table name="Liste" dataset="frxTab" row-height="5">
      <column title="Name" field="NAME" width="80"/>
      <column title="Betrag" field="BETRAG" width="30" align="right" format=",0.00" sum="true"/>
    </table></report>)");

// Builds rows named "Müller 001", "Müller 002" and so on, with the number zero-padded to at least
// three digits, each with the amount Money::fromUnits(12345). The expectations print this amount
// as 1,23 and sum it as 1,2345 per row.
RecordData listRows(int count)
{
    std::vector<VarArray> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({QStringLiteral("Müller %1").arg(i, 3, 10, QLatin1Char('0')), Money::fromUnits(12345)});
    return makeRows({"NAME", "BETRAG"}, rows);
}

} // namespace

TEST(ReportPdf, PageCountAndTextsInPlace)
{
    // Missing tools skip the test rather than fail it, because the check runs entirely through
    // poppler's command-line tools.
    if (!haveTool("pdfinfo") || !haveTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils fehlen";
    const RecordData rows = listRows(120);
    const PreparedReport pages = layout(ListXml, &rows);
    // The page checks below assume exactly three pages for 120 rows.
    ASSERT_EQ(pages.pageCount(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    writePdf(pages, pdf, QStringLiteral("Liste"));
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    // The regex requires the newline right after the 3, so an output of "Pages: 30" would not
    // match.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    // A4 in points: 210 mm / 25.4 × 72 ≈ 595.3 and 297 mm / 25.4 × 72 ≈ 841.9, so the height may
    // come out as either 841 or 842.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts")))) << info.toStdString();
    for (int page = 1; page <= 3; ++page) {
        // Equal -f and -l values extract a single page, "-" sends the text to stdout, and -layout
        // keeps the columns side by side, which the \s+ patterns rely on.
        const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
             QStringLiteral("-")}));
        // Each page must show the final total of 3, so [TotalPages] has to be resolved after all
        // pages are known.
        EXPECT_TRUE(text.contains(QStringLiteral("Mitgliederliste Seite %1 von 3").arg(page))) << text.toStdString();
        // The column titles are repeated on every page, not only the first.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Name\\s+Betrag")))) << page;
    }
    const QString first = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")}));
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("Müller 001\\s+1,23"))));
    const QString last = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"), QStringLiteral("3"), pdf, QStringLiteral("-")}));
    // The last row lands on page 3; with 120 rows and three pages this also confirms that no row
    // was dropped at a page break.
    EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("Müller 120\\s+1,23")))) << last.toStdString();
    // ListXml sets no sum-label, so "Summe" here is the table's own label for the sum row.
    EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("Summe\\s+148,14")))) << last.toStdString(); // 120 × 1,2345 = 148,14
}

TEST(ReportPdf, TextThatFitsItsBoxStaysOnOneLineAtAnyResolution)
{
    // Headings that fill their box nearly to the edge: drawn at the preview's or a printer's
    // resolution they stay on the one line the layout measured, as in the PDF.
    struct Case {
        // Box width is in millimetres, like every rect here; size is the font size given to the
        // text element.
        const char* text;
        double width, size;
    };
    // Both headings are chosen to fill their box nearly to the edge.
    const Case cases[] = {{"Anschaffungswert", 30, 8}, {"Einnahmen-Ausgaben-Gegenüberstellung", 120, 14}};
    for (const Case& c : cases) {
        const QString xml = QStringLiteral("<report><band type=\"reporttitle\" name=\"Titel\" height=\"30\">"
                                           "<text width=\"%1\" height=\"25\" font-size=\"%2\" bold=\"true\">%3</text>"
                                           "</band></report>")
                                .arg(c.width)
                                .arg(c.size)
                                .arg(QString::fromUtf8(c.text));
        const PreparedReport pages = layout(xml);
        ASSERT_EQ(pages.pageCount(), 1);
        const PreparedPage& page = pages.pages[0];
        ASSERT_EQ(page.items.size(), 1u);
        const PreparedItem& item = page.items[0];
        // oneLine is the height of a single line in this font; the assert checks that the layout
        // measured the heading at that height, i.e. on one line.
        const double oneLine = textHeightMm(QStringLiteral("X"), item.font, item.rect.width(), false);
        ASSERT_NEAR(textHeightMm(item.text, item.font, item.rect.width(), true), oneLine, 0.01) << c.text;
        for (const double dpi : {72.0, 75.0, 96.0, 120.0, 150.0, 300.0}) {
            SCOPED_TRACE(QStringLiteral("%1 bei %2 dpi").arg(item.text).arg(dpi).toStdString());
            // k is pixels per millimetre: at 300 dpi it is 300 / 25.4 ≈ 11.81, so a 210 mm page
            // becomes 2480 pixels wide.
            const double k = dpi / 25.4;
            QImage image(int(page.width * k), int(page.height * k), QImage::Format_RGB32);
            // 300 dpi gives 300 / 0.0254 ≈ 11811 dots per metre, so the image reports the same
            // resolution as the one passed to renderPage.
            image.setDotsPerMeterX(int(dpi / 0.0254));
            image.setDotsPerMeterY(int(dpi / 0.0254));
            QPainter painter(&image);
            renderPage(painter, page, dpi);
            painter.end();
            // The lowest and the rightmost inked pixel below and beside the box's top left.
            int lowest = -1, rightmost = -1;
            // Every dark pixel (gray below 128) to the right of and below the box's top left
            // counts. This is meaningful only because the page holds the single item asserted
            // above.
            for (int y = int(item.rect.top() * k); y < image.height(); ++y)
                for (int x = int(item.rect.left() * k); x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128) {
                        lowest = std::max(lowest, y);
                        rightmost = std::max(rightmost, x);
                    }
            ASSERT_GE(lowest, 0) << "nothing drawn";
            // Ink lower than one line's height below the box's top means the text wrapped onto a
            // second line at this resolution.
            EXPECT_LE(lowest / k, item.rect.top() + oneLine) << "a second line";
            // Ink beyond the box's right edge means the text ran past its measured width.
            EXPECT_LE(rightmost / k, item.rect.right()) << "past the box";
        }
    }
}

TEST(ReportPdf, QrCodeReadsBackByteExact)
{
    if (!haveTool("pdftoppm") || !haveTool("zbarimg"))
        GTEST_SKIP() << "poppler-utils oder zbar-tools fehlen";
    // The payload has several lines, umlauts, empty lines and a trailing newline, so a byte-exact
    // read-back checks the UTF-8 encoding and every line break.
    const QString content = QStringLiteral(
        "BCD\n002\n1\nSCT\nGENODEF1XXX\nKleingärtnerverein Süd e.V.\nDE02120300000000202051\nEUR12.5\n\n\nRe. 2024-0001, Grt. 12 a, APP\n");
    const RecordData rows = makeRows({"CODE"}, {{content}});
    // The masterdata band prints once for the single row, and the qrcode element takes its content
    // from frxTab.CODE.
    const PreparedReport pages = layout(QStringLiteral(R"(<report>
        <band type="masterdata" name="M" dataset="frxTab" height="60">
          <text width="100" height="6">Überweisen mit Code:</text>
          <qrcode name="GIROCODE" left="10" top="10" width="50" height="50" zoom="0.8" field="frxTab.CODE"/>
        </band></report>)"), &rows);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("qr.pdf"));
    writePdf(pages, pdf);
    const QString prefix = dir.filePath(QStringLiteral("seite"));
    int code = 0;
    // Renders only page 1, at 200 dpi, as PNG. pdftoppm appends a page suffix to the prefix, so
    // the file is found with the glob below rather than by an exact name.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix}, &code);
    ASSERT_EQ(code, 0);
    const QStringList images = QDir(dir.path()).entryList({QStringLiteral("seite*.png")});
    ASSERT_EQ(images.size(), 1);
    // --raw prints only the decoded data without the symbol type, -Sbinary keeps the bytes
    // undecoded, and --quiet drops the summary line.
    QByteArray read = runTool(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"),
                                                          dir.filePath(images.front())}, &code);
    ASSERT_EQ(code, 0);
    const QByteArray expected = content.toUtf8();
    // The newline is removed only when it is the single extra byte, so any other difference still
    // fails the comparison.
    if (read.size() == expected.size() + 1 && read.endsWith('\n'))
        read.chop(1); // zbarimg ends its output with a line of its own
    EXPECT_EQ(read, expected);
}

TEST(ReportPdf, ExportsWriteTheTableOfThePages)
{
    const RecordData rows = listRows(3);
    const PreparedReport pages = layout(ListXml, &rows);
    QTemporaryDir dir;
    // CSV uses semicolons and a decimal comma; the sum of three rows is 3 × 1,2345 = 3,7035,
    // printed as 3,70.
    exportReport(pages, ReportExportFormat::Csv, dir.filePath(QStringLiteral("l.csv")));
    QFile csv(dir.filePath(QStringLiteral("l.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Name;Betrag")));
    EXPECT_TRUE(text.contains(QStringLiteral("Müller 002;1,23")));
    EXPECT_TRUE(text.contains(QStringLiteral("Summe;3,70")));

    // The plain-text export pads its columns, hence the \s+ between name and amount.
    exportReport(pages, ReportExportFormat::Text, dir.filePath(QStringLiteral("l.txt")));
    QFile txt(dir.filePath(QStringLiteral("l.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(txt.readAll()).contains(QRegularExpression(QStringLiteral("Müller 003\\s+1,23"))));

    exportReport(pages, ReportExportFormat::Rtf, dir.filePath(QStringLiteral("l.rtf")));
    QFile rtf(dir.filePath(QStringLiteral("l.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    const QByteArray rtfText = rtf.readAll();
    EXPECT_TRUE(rtfText.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtfText.contains("M\\u252?ller 001\\tab 1,23\\par"));

    // An xlsx file is a zip container, so it starts with the bytes "PK".
    exportReport(pages, ReportExportFormat::Xlsx, dir.filePath(QStringLiteral("l.xlsx")));
    QFile xlsx(dir.filePath(QStringLiteral("l.xlsx")));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xlsx.read(2) == "PK");
}

// A report's pages hold names, addresses and amounts: each export file is the owner's alone,
// whatever the umask.
TEST(ReportPdf, ExportFilesAreTheOwnersAlone)
{
    const RecordData rows = listRows(3);
    const PreparedReport pages = layout(ListXml, &rows);
    QTemporaryDir dir;
    // Under umask 022 a newly created file would normally be readable by group and others, so 0600
    // shows that the export sets the mode itself.
    const mode_t previousMask = ::umask(022);
    const std::pair<ReportExportFormat, const char*> formats[] = {
        {ReportExportFormat::Pdf, "l.pdf"}, {ReportExportFormat::Xlsx, "l.xlsx"}, {ReportExportFormat::Csv, "l.csv"},
        {ReportExportFormat::Rtf, "l.rtf"}, {ReportExportFormat::Text, "l.txt"},
    };
    for (const auto& [format, name] : formats) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        exportReport(pages, format, path);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Masking with 0777 keeps only the permission bits and drops the file-type bits of
        // st_mode.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    ::umask(previousMask);
}

// The print dialog's "print to file" writes the same pages: the file is the owner's alone too,
// also where the user chose a file that was there, readable by all.
TEST(ReportPdf, APrintIntoAFileIsTheOwnersAlone)
{
    const RecordData rows = listRows(3);
    const PreparedReport pages = layout(ListXml, &rows);
    QTemporaryDir dir;
    const mode_t previousMask = ::umask(022);
    // This file is created under umask 022, so it is not restricted to the owner before the print
    // overwrites it.
    const QString existing = dir.filePath(QStringLiteral("alt.pdf"));
    {
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    // Covers both a new file and one that already exists; for the existing one, the mode must be
    // narrowed as well.
    for (const QString& path : {dir.filePath(QStringLiteral("neu.pdf")), existing}) {
        SCOPED_TRACE(path.toStdString());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printReport(pages, printer);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        QFile printed(path);
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        // The PDF header shows the old "alt" content was replaced, not kept or appended to.
        EXPECT_TRUE(printed.read(5) == "%PDF-");
    }
    ::umask(previousMask);
}

// A disk that fills while a PDF is written: the export refuses with its message, and a file of
// that name stays as it was, with nothing left beside it. The process's file size limit stands
// in for the full disk: a write past it fails as on a full disk.
TEST(ReportPdf, PdfThatCannotBeWrittenWholeLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    const RecordData few = listRows(3);
    // Writes a small PDF first, to be the file that must survive the failed write.
    writePdf(layout(ListXml, &few), pdf);
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = old.readAll();
    old.close();
    // 64 KiB = 65536 bytes; the old file must fit under this limit and the large report must
    // exceed it.
    constexpr rlim_t Limit = 64 * 1024;
    ASSERT_LT(oldBytes.size(), qsizetype(Limit));

    // 1600 rows make a report well beyond the limit; the line at 305 confirms its size is over
    // Limit.
    const RecordData many = listRows(1600);
    const PreparedReport pages = layout(ListXml, &many);
    ASSERT_GT(pages.pageCount(), 30);
    QString message;
    {
        // Scoped guard: the constructor saves the limit and the SIGXFSZ handler, then lowers the
        // soft limit; the destructor restores both when the block ends, also after writePdf
        // throws, so the checks and the second write below run without the limit.
        struct Limited {
            rlimit saved{};
            void (*handler)(int) = nullptr;
            Limited()
            {
                ::getrlimit(RLIMIT_FSIZE, &saved);
                handler = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
                rlimit limit = saved;
                // Only the soft limit is lowered and the hard limit is kept, so the destructor can
                // raise it back.
                limit.rlim_cur = Limit;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ~Limited()
            {
                ::setrlimit(RLIMIT_FSIZE, &saved);
                std::signal(SIGXFSZ, handler);
            }
        } limited;
        // If writePdf does not throw, message stays empty and the comparison below fails.
        try {
            writePdf(pages, pdf);
        } catch (const Error& e) {
            message = e.message();
        }
    }
    EXPECT_EQ(message, QStringLiteral("Die PDF-Datei %1 konnte nicht vollständig geschrieben werden (ist der Datenträger "
                                      "voll?). Eine vorhandene Datei dieses Namens ist unverändert. Bitte schaffen Sie "
                                      "Platz oder wählen Sie einen anderen Ordner.")
                           .arg(pdf));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_TRUE(old.readAll() == oldBytes);
    old.close();
    // Hidden files are listed too, so a leftover temporary file beside the PDF would show up in
    // the list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("liste.pdf")});

    // Without the limit the same pages are written whole over it.
    writePdf(pages, pdf);
    EXPECT_GT(QFileInfo(pdf).size(), qint64(Limit));
    if (haveTool("pdfinfo")) {
        const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
        // The page count must match the layout, so the file that replaced the old one is complete.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.pageCount())))) << info.toStdString();
    }
}

// A text that prints no single field (here one an expression builds) is read by its look: the
// spreadsheet takes the report's numbers as numbers and its dates as dates; digits with a
// leading zero (postcode, member number, phone) stay texts, so no zero is lost.
TEST(ReportPdf, XlsxKeepsLeadingZerosAsText)
{
    // Each pair holds the printed text and the expected cell, where "=" marks a numeric cell
    // followed by its value, as sheetCells returns it. For example, "1.234,50" is read with the
    // German dot and comma and becomes 1234.5, while "31.02.2024" is no valid date and "19.06.47"
    // has only two year digits, so both stay text.
    const std::pair<const char*, const char*> cases[] = {
        {"01067", "01067"}, {"0815", "0815"}, {"03511234567", "03511234567"}, {"00", "00"}, {"-0815", "-0815"},
        {"0.815", "0.815"}, {"0,5", "=0.5"},  {"0", "=0"},                    {"-7", "=-7"}, {"12345", "=12345"},
        {"1.234,50", "=1234.5"},
        // A date is a date (the spreadsheet's day number); what is no date stays a text.
        {"19.06.1947", "=17337"}, {"31.02.2024", "31.02.2024"}, {"19.06.47", "19.06.47"}, {"01.01.1899", "01.01.1899"},
    };
    std::vector<VarArray> data;
    for (const auto& [text, expected] : cases)
        data.push_back({QString::fromUtf8(text)});
    const RecordData rows = makeRows({"WERT"}, data);
    const PreparedReport pages = layout(QStringLiteral(R"(<report>
        <table name="Liste" dataset="frxTab" row-height="5"><column title="Wert" text="[Trim(frxTab.WERT)]" width="40"/></table></report>)"),
                                        &rows);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("werte.xlsx"));
    // Also under the users' German locale, where the C library writes a decimal comma.
    for (const char* locale : {"C", test::GermanLocale}) {
        SCOPED_TRACE(locale);
        const test::ProcessLocale session(locale);
        ASSERT_TRUE(session.set()) << session.why();
        exportReport(pages, ReportExportFormat::Xlsx, file);
        const auto cells = test::sheetCells(file, QStringLiteral("="));
        // Row 1 holds the column title, and the data rows follow from row 2 in the order of cases.
        EXPECT_EQ(cells.at(QStringLiteral("A1")), QStringLiteral("Wert"));
        int row = 2;
        for (const auto& [text, expected] : cases)
            EXPECT_EQ(cells.at(QStringLiteral("A%1").arg(row++)), QString::fromUtf8(expected)) << text;
    }
}

// A cell printed from one data field takes that field's type, in every row alike: a postcode
// of a text field stays a text whether it begins with a zero or not, amounts and member
// numbers are numbers, dates dates. Titles, the sum and a text of several fields are read by
// their look.
TEST(ReportPdf, XlsxCellsTakeTheTypeOfTheFieldTheyPrint)
{
    // The third row's date is an empty Value, which must produce no cell at all (see E4 below).
    RecordData rows = makeRows({"PLZ", "ORT", "MNR", "BETRAG", "DATUM"},
                               {{QStringLiteral("01067"), QStringLiteral("Dresden"), 7, *Money::parse(u"12.5"), QDate(2024, 3, 1)},
                                {QStringLiteral("51067"), QStringLiteral("Köln"), 12, *Money::parse(u"1234.5"), QDate(2024, 12, 31)},
                                {QStringLiteral("71067"), QStringLiteral("Sindelfingen"), 1500, *Money::parse(u"-5"), Value()}});
    // The types are set after makeRows, so each column's cells take their type from these fields.
    const Value::Type types[] = {Value::Type::Text, Value::Type::Text, Value::Type::Int, Value::Type::Money, Value::Type::Date};
    for (size_t i = 0; i < rows.fields.size(); ++i)
        rows.fields[i].type = types[i];
    const PreparedReport pages = layout(QStringLiteral(R"(<report>
        <table name="Liste" dataset="frxTab" row-height="5" sum-label="Summe">
          <column title="PLZ" field="PLZ" width="20"/>
          <column title="Anschrift" text="[frxTab.PLZ] [frxTab.ORT]" width="50"/>
          <column title="MNR" field="MNR" width="15"/>
          <column title="Betrag" field="BETRAG" width="30" format=",0.00" sum="true"/>
          <column title="Datum" field="DATUM" width="25" format="dd.mm.yyyy"/>
        </table></report>)"),
                                        &rows);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orte.xlsx"));
    for (const char* locale : {"C", test::GermanLocale}) {
        SCOPED_TRACE(locale);
        const test::ProcessLocale session(locale);
        ASSERT_TRUE(session.set()) << session.why();
        exportReport(pages, ReportExportFormat::Xlsx, file);
        const auto texts = test::sheetCells(file, QStringLiteral("="));
        const auto cells = test::sheetCellsAsWritten(file);
        // Day numbers count from 30.12.1899: 1 March 2024 gives 45352.
        auto day = [](int y, int m, int d) { return QStringLiteral("=%1").arg(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); };
        const std::pair<const char*, QString> expected[] = {
            {"A1", QStringLiteral("PLZ")}, {"D1", QStringLiteral("Betrag")},
            {"A2", QStringLiteral("01067")}, {"A3", QStringLiteral("51067")}, {"A4", QStringLiteral("71067")},
            {"B2", QStringLiteral("01067 Dresden")},
            {"C2", QStringLiteral("=7")}, {"C4", QStringLiteral("=1500")},
            {"D2", QStringLiteral("=12.5")}, {"D3", QStringLiteral("=1234.5")}, {"D4", QStringLiteral("=-5")},
            {"E2", day(2024, 3, 1)}, {"E3", day(2024, 12, 31)},
            {"A5", QStringLiteral("Summe")}, {"D5", QStringLiteral("=1242")},
        };
        for (const auto& [ref, value] : expected) {
            const QString at = QString::fromLatin1(ref);
            // Asserted first because at() throws on a missing reference, which would end the test
            // without naming the cell.
            ASSERT_TRUE(texts.count(at)) << ref;
            EXPECT_EQ(texts.at(at), value) << ref;
        }
        EXPECT_FALSE(texts.count(QStringLiteral("E4"))) << "no date, no cell";
        // The postcodes are text cells, all three alike.
        for (const char* ref : {"A2", "A3", "A4"})
            EXPECT_EQ(cells.at(QString::fromLatin1(ref)).type, QStringLiteral("s")) << ref;
        // The report format ",0.00" is written as the spreadsheet format "#,##0.00", while the
        // date format dd.mm.yyyy is kept as it is.
        EXPECT_EQ(cells.at(QStringLiteral("D3")).format, QStringLiteral("#,##0.00"));
        EXPECT_EQ(cells.at(QStringLiteral("E2")).format, QStringLiteral("dd.mm.yyyy"));
    }
}
