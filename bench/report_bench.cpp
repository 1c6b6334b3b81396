// The report engine against its floor, both from the same rows of a database:
// - a 100-page list: 5,000 rows read through our Firebird layer, laid out by the engine and
//   written as PDF; the floor reads the same rows and draws their texts straight onto a
//   QPdfWriter, one text per cell, without the engine;
// - a collected print of 1,000 invoices (address, three positions, total, the payment QR code
//   at the bottom of the page, bank footer), each prepared on its own and appended as the
//   invoice print does; the floor reads the same rows and draws the same texts and QR codes.
// Target: within 3x the floor each. The machine's load average is printed with the figures.
//
// Usage: report_bench   (QT_QPA_PLATFORM=offscreen without display)

#include "BenchSupport.h"
#include "TestDatabase.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/sql/SqlHelpers.h"
#include "reports/QrCode.h"
#include "reports/Report.h"
#include "reports/ReportRenderer.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

using namespace qel;

namespace {

const QString ListXml = QStringLiteral(R"(<report name="BENCH_LISTE"><page top="10" bottom="10"/>
  <dataset name="frxTab"><field name="MNR"/><field name="NAME"/><field name="VORNAME"/><field name="ORT"/><field name="BETRAG"/></dataset>
  <band type="pageheader" name="Kopf" height="10"><text width="150" height="6" bold="true">Mitgliederliste</text>
    <text left="150" width="40" height="6" align="right">Seite [Page] von [TotalPages]</text></band>
  <table name="Liste" dataset="frxTab" row-height="5" header-height="6">
    <column title="MNR" field="MNR" width="15" align="right"/>
    <column title="Name" field="NAME" width="60"/>
    <column title="Vorname" field="VORNAME" width="40"/>
    <column title="Ort" field="ORT" width="40"/>
    <column title="Betrag" field="BETRAG" width="35" align="right" format=",0.00" sum="true"/>
  </table></report>)");

const QString InvoiceXml = QStringLiteral(R"(<report name="BENCH_RECHNUNG">
  <page left="20" right="10" top="10" bottom="10" font-size="10"/>
  <dataset name="frxTab"><field name="RENR"/><field name="NAME"/><field name="STRASSE"/><field name="PLZ"/><field name="ORT"/>
    <field name="POS"/><field name="TEXT"/><field name="BMENGE"/><field name="EBETRAG"/><field name="GBETRAG"/></dataset>
  <band type="reporttitle" name="Titel" height="75">
    <text name="sAbsZeile" top="40" width="120" height="4" font-size="7">KGV Sonnenschein e.V., Gartenweg 1, 01067 Dresden</text>
    <text top="46" width="100" height="20" can-grow="true">[frxTab.NAME]&#10;[frxTab.STRASSE]&#10;[frxTab.PLZ] [frxTab.ORT]</text>
    <text left="120" top="46" width="60" height="5">Rechnung [frxTab.RENR]</text>
    <text name="sDruckdatum" left="120" top="51" width="60" height="5"></text>
  </band>
  <band type="columnheader" name="Spalten" height="7">
    <text width="10" height="6" bold="true">Pos</text><text left="10" width="95" height="6" bold="true">Leistung</text>
    <text left="105" width="20" height="6" bold="true" align="right">Menge</text>
    <text left="125" width="25" height="6" bold="true" align="right">Preis</text>
    <text left="150" width="30" height="6" bold="true" align="right">Betrag</text></band>
  <band type="masterdata" name="MasterData1" dataset="frxTab" height="5">
    <text width="10" height="5">[frxTab.POS]</text><text left="10" width="95" height="5" can-grow="true">[frxTab.TEXT]</text>
    <text left="105" width="20" height="5" align="right" format="%2.2n">[frxTab.BMENGE]</text>
    <text left="125" width="25" height="5" align="right" format="%2.4n">[frxTab.EBETRAG]</text>
    <text left="150" width="30" height="5" align="right" format="%2.2n">[frxTab.GBETRAG]</text></band>
  <band type="footer" name="Summe" height="8">
    <text left="100" width="80" height="6" bold="true" align="right" format="%2.2n">Summe [SUM(frxTab.GBETRAG)]</text></band>
  <band type="footer" name="Girofooter" height="40" print-at-bottom="true">
    <qrcode name="GIROCODE" width="35" height="35" zoom="0.8"></qrcode>
    <text left="40" width="140" height="5">Bezahlen mit Code</text></band>
  <band type="pagefooter" name="PageFooter1" height="12">
    <line width="180" height="0"/>
    <text name="sBank" top="2" width="180" height="8">Sparkasse Dresden, IBAN DE02 1203 0000 0000 2020 51, BIC GENODEF1DRS</text></band>
</report>)");

void createData(db::Database& database)
{
    ExecuteIBSQL(database, QStringLiteral("create table BENCH_MEMBERS (MNR integer, NAME varchar(40), VORNAME varchar(30), "
                                          "ORT varchar(30), BETRAG numeric(18,4))"));
    ExecuteIBSQL(database, QStringLiteral("execute block as declare i integer = 1; begin while (i <= 5000) do begin "
                                          "insert into BENCH_MEMBERS values (:i, 'Müller-Lüdenscheidt ' || :i, 'Hans-Jürgen', "
                                          "'Großenhain', 1234.56 + :i); i = i + 1; end end"));
    ExecuteIBSQL(database, QStringLiteral("create table BENCH_INVOICES (RENR varchar(20), NAME varchar(60), STRASSE varchar(40), "
                                          "PLZ varchar(5), ORT varchar(30), POS integer, TEXT varchar(80), BMENGE numeric(18,4), "
                                          "EBETRAG numeric(18,4), GBETRAG numeric(18,4))"));
    ExecuteIBSQL(database, QStringLiteral(
        "execute block as declare i integer = 1; declare p integer; begin while (i <= 1000) do begin p = 1; "
        "while (p <= 3) do begin insert into BENCH_INVOICES values ('2024-' || lpad(:i, 5, '0'), 'Erika Mustermann ' || :i, "
        "'Gartenweg ' || :i, '01067', 'Dresden', :p, iif(:p = 1, 'Pacht für Parzelle ' || :i, iif(:p = 2, 'Wasser', 'Mitgliedsbeitrag')), "
        ":p * 1.5, 12.3456, round(:p * 1.5 * 12.3456, 2)); p = p + 1; end i = i + 1; end end"));
}

RecordData readRows(db::Database& database, const QString& sql)
{
    return UnitOfWork::read(database, [&](db::Transaction& t) { return readQuery(t, sql); });
}

QString money(const Value& value, int decimals)
{
    return QLocale(QLocale::German).toString(value.toMoney().toDouble(), 'f', decimals);
}

// --- The list ---------------------------------------------------------------------------------

int engineList(db::Database& database, const QString& pdf)
{
    const RecordData rows = readRows(database, QStringLiteral("select MNR, NAME, VORNAME, ORT, BETRAG from BENCH_MEMBERS order by MNR"));
    reports::Report report;
    report.loadFromText(ListXml, QStringLiteral("BENCH_LISTE"));
    report.setDataset(QStringLiteral("frxTab"), &rows);
    report.prepareReport();
    reports::writePdf(report.preparedPages(), pdf);
    return report.preparedPages().pageCount();
}

void floorList(db::Database& database, const QString& pdf, int pages)
{
    const RecordData rows = readRows(database, QStringLiteral("select MNR, NAME, VORNAME, ORT, BETRAG from BENCH_MEMBERS order by MNR"));
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.setFont(reports::reportFont(reports::FontDef{QStringLiteral("DejaVu Sans"), 10, 0, 0, 0}));
    const double mm = 1200 / 25.4;
    const int perPage = int((rows.rows.size() + size_t(pages) - 1) / size_t(pages));
    const double widths[] = {15, 60, 40, 40, 35};
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        const int line = int(r) % perPage;
        if (r > 0 && line == 0)
            writer.newPage();
        if (line == 0)
            painter.drawText(QRectF(10 * mm, 10 * mm, 150 * mm, 6 * mm), QStringLiteral("Mitgliederliste"));
        const VarArray& row = rows.rows[r];
        double x = 10;
        for (int c = 0; c < 5; ++c) {
            const QString text = c == 4 ? money(row[4], 2) : row[size_t(c)].toString();
            painter.drawText(QRectF(x * mm, (26 + line * 5) * mm, widths[c] * mm, 5 * mm), Qt::AlignLeft | Qt::AlignTop, text);
            x += widths[c];
        }
    }
}

// --- The invoices -----------------------------------------------------------------------------

const QString InvoiceSql = QStringLiteral("select RENR, NAME, STRASSE, PLZ, ORT, POS, TEXT, BMENGE, EBETRAG, GBETRAG "
                                          "from BENCH_INVOICES order by RENR, POS");

// The rows of each invoice (consecutive rows of one RENR).
std::vector<RecordData> perInvoice(const RecordData& rows)
{
    std::vector<RecordData> out;
    QString current;
    for (const VarArray& row : rows.rows) {
        if (out.empty() || row[0].toString() != current) {
            current = row[0].toString();
            out.emplace_back();
            out.back().fields = rows.fields;
        }
        out.back().rows.push_back(row);
    }
    return out;
}

QString giroText(const RecordData& invoice, const Money& total)
{
    return QStringLiteral("BCD\n002\n1\nSCT\nGENODEF1DRS\nKGV Sonnenschein e.V.\nDE02120300000000202051\nEUR%1\n\n\nRe. %2, APP\n")
        .arg(total.toString().replace(u',', u'.'), invoice.rows.front()[0].toString());
}

Money totalOf(const RecordData& invoice)
{
    Money total;
    for (const VarArray& row : invoice.rows)
        total += row[9].toMoney();
    return total;
}

int engineInvoices(db::Database& database, const QString& pdf)
{
    const std::vector<RecordData> invoices = perInvoice(readRows(database, InvoiceSql));
    reports::Report report;
    bool first = true;
    for (const RecordData& invoice : invoices) {
        // As the invoice print does it: the definition loaded, the rows of one invoice, the
        // memos, the pages appended.
        reports::Report one;
        one.loadFromText(InvoiceXml, QStringLiteral("BENCH_RECHNUNG"));
        one.setDataset(QStringLiteral("frxTab"), &invoice);
        one.setMemoText(QStringLiteral("sDruckdatum"), QStringLiteral("Datum: 15.03.2024"));
        one.setMemoText(QStringLiteral("GIROCODE"), giroText(invoice, totalOf(invoice)));
        if (first)
            report.preparedPages() = one.prepare();
        else
            report.preparedPages().append(one.prepare());
        first = false;
    }
    reports::writePdf(report.preparedPages(), pdf);
    return report.preparedPages().pageCount();
}

void floorInvoices(db::Database& database, const QString& pdf)
{
    const std::vector<RecordData> invoices = perInvoice(readRows(database, InvoiceSql));
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const QFont font = reports::reportFont(reports::FontDef{QStringLiteral("DejaVu Sans"), 10, 0, 0, 0});
    painter.setFont(font);
    const double mm = 1200 / 25.4;
    auto text = [&](double x, double y, double w, double h, const QString& s, int flags = Qt::AlignLeft | Qt::AlignTop) {
        painter.drawText(QRectF((20 + x) * mm, (10 + y) * mm, w * mm, h * mm), flags | Qt::TextWordWrap, s);
    };
    bool first = true;
    for (const RecordData& invoice : invoices) {
        if (!first)
            writer.newPage();
        first = false;
        const VarArray& head = invoice.rows.front();
        text(0, 40, 120, 4, QStringLiteral("KGV Sonnenschein e.V., Gartenweg 1, 01067 Dresden"));
        text(0, 46, 100, 20, head[1].toString() + u'\n' + head[2].toString() + u'\n' + head[3].toString() + u' ' + head[4].toString());
        text(120, 46, 60, 5, QStringLiteral("Rechnung ") + head[0].toString());
        text(120, 51, 60, 5, QStringLiteral("Datum: 15.03.2024"));
        const char* titles[] = {"Pos", "Leistung", "Menge", "Preis", "Betrag"};
        const double xs[] = {0, 10, 105, 125, 150};
        const double ws[] = {10, 95, 20, 25, 30};
        for (int c = 0; c < 5; ++c)
            text(xs[c], 75, ws[c], 6, QString::fromLatin1(titles[c]));
        double y = 82;
        for (const VarArray& row : invoice.rows) {
            text(0, y, 10, 5, row[5].toString());
            text(10, y, 95, 5, row[6].toString());
            text(105, y, 20, 5, money(row[7], 2), Qt::AlignRight | Qt::AlignTop);
            text(125, y, 25, 5, money(row[8], 4), Qt::AlignRight | Qt::AlignTop);
            text(150, y, 30, 5, money(row[9], 2), Qt::AlignRight | Qt::AlignTop);
            y += 5;
        }
        const Money total = totalOf(invoice);
        text(100, y, 80, 6, QStringLiteral("Summe ") + money(Value(total), 2), Qt::AlignRight | Qt::AlignTop);
        const auto modules = reports::encodeQrCode(giroText(invoice, total).toUtf8());
        const double cell = 35.0 * 0.8 / double(std::max<size_t>(1, modules.size()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (size_t r = 0; r < modules.size(); ++r)
            for (size_t c = 0; c < modules[r].size(); ++c)
                if (modules[r][c])
                    painter.drawRect(QRectF((20 + c * cell) * mm, (10 + 225 + r * cell) * mm, cell * mm, cell * mm));
        painter.setPen(Qt::black);
        text(40, 225, 140, 5, QStringLiteral("Bezahlen mit Code"));
        text(0, 267, 180, 8, QStringLiteral("Sparkasse Dresden, IBAN DE02 1203 0000 0000 2020 51, BIC GENODEF1DRS"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::TestDatabase database;
    createData(database.db());
    QTemporaryDir dir;
    std::printf("report_bench (load average %s)\n", bench::loadAverage().constData());

    int listPages = 0;
    const double list = bench::bestOfMs(2, [&] { listPages = engineList(database.db(), dir.filePath(QStringLiteral("liste.pdf"))); });
    const double listFloor = bench::bestOfMs(2, [&] { floorList(database.db(), dir.filePath(QStringLiteral("liste_floor.pdf")), listPages); });
    std::printf("list: 5000 rows, %d pages\n", listPages);
    bench::report("list: read, layout, PDF", list, listFloor, 3.0, 0);

    int invoicePages = 0;
    const double invoices = bench::bestOfMs(2, [&] {
        invoicePages = engineInvoices(database.db(), dir.filePath(QStringLiteral("rechnungen.pdf")));
    });
    const double invoicesFloor = bench::bestOfMs(2, [&] { floorInvoices(database.db(), dir.filePath(QStringLiteral("rechnungen_floor.pdf"))); });
    std::printf("invoices: 1000 invoices, %d pages\n", invoicePages);
    bench::report("invoices: read, 1000 preparations, PDF", invoices, invoicesFloor, 3.0, 0);
    std::printf("load average after: %s\n", bench::loadAverage().constData());
    return bench::g_failed == 0 ? 0 : 1;
}
