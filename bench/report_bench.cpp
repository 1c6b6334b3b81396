// The report engine against its floor, both from the same rows of a database:
// - a 100-page list: 5,000 rows read through our Firebird layer, laid out by the engine and
//   written as PDF; the floor reads the same rows and draws their texts straight onto a
//   QPdfWriter, one text per cell, without the engine;
// - the program's invoice print: 1,000 invoices of a club to its members (three positions
//   each, written by the program's invoice run from the members' open charges; the club's bank
//   data, its "Standard" form set, two board members, the payment code switched on), printed
//   as the invoice list prints its marked invoices into the preview (printInvoiceBatch): per
//   invoice the program's own reads, the shipped invoice definition loaded as the program
//   loads it (embedded: the report folder's file, written from the database on first use),
//   the named texts and the payment QR code set, the pages appended and print date, payment
//   target and state written back; then the collected pages saved as one PDF file as the
//   preview saves them. The floor reads the same rows with a few set-wise selects, writes print
//   date, target and state of all invoices with one update and draws the same texts (address,
//   letter head, positions, total, letter texts, bank footer) and the same QR codes (the same
//   payload encoded by reports/QrCode) straight onto a QPdfWriter, one page per invoice.
// Target: within 3x the floor each; the invoices also in under 5 s. The machine's load
// average is printed with the figures.
//
// Usage: report_bench [invoices]   (default 1000; QT_QPA_PLATFORM=offscreen without display;
//                                  QEL_BENCH_KEEP names a folder that keeps the invoice PDFs,
//                                  to be looked at)

#include "BenchSupport.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "billing/GiroCodePayload.h"
#include "billing/InvoiceLetterRules.h"
#include "billing/InvoiceWriter.h"
#include "billing/ui/InvoicePrints.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "payments/bank/Iban.h"
#include "reports/QrCode.h"
#include "reports/Report.h"
#include "reports/ReportExport.h"
#include "reports/ReportRenderer.h"
#include "reports/TQELR.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace qel;

namespace {

// Report definition of the list: a page header with title and page counter, and a table over the
// dataset "frxTab" with five columns of 15, 60, 40, 40 and 35 mm (190 mm in all) and 5 mm rows,
// BETRAG formatted with two decimals and summed. floorList copies these widths and the 5 mm row
// height so that both sides lay out the same grid.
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

// Creates and fills the list's table in the test database; it runs once before either side is
// timed, so both read the same committed rows.
void createData(db::Database& database)
{
    ExecuteIBSQL(database, QStringLiteral("create table BENCH_MEMBERS (MNR integer, NAME varchar(40), VORNAME varchar(30), "
                                          "ORT varchar(30), BETRAG numeric(18,4))"));
    // One execute block writes all 5,000 rows inside the server, so setting up costs no round trip
    // per row. Row i gets MNR i and BETRAG 1234.56 + i; row 1, for example, gets 1235.56.
    ExecuteIBSQL(database, QStringLiteral("execute block as declare i integer = 1; begin while (i <= 5000) do begin "
                                          "insert into BENCH_MEMBERS values (:i, 'Müller-Lüdenscheidt ' || :i, 'Hans-Jürgen', "
                                          "'Großenhain', 1234.56 + :i); i = i + 1; end end"));
}

// Reads the whole result into memory in one read transaction. The engine and the floor both go
// through this function, so reading costs the same on both sides and only layout and PDF writing
// differ.
RecordData readRows(db::Database& database, const QString& sql)
{
    return UnitOfWork::read(database, [&](db::Transaction& t) { return readQuery(t, sql); });
}

// Formats a money value in the German locale with `decimals` places, so the amounts get a decimal
// comma as in the engine's output.
QString money(const Value& value, int decimals)
{
    return QLocale(QLocale::German).toString(value.toMoney().toDouble(), 'f', decimals);
}

// --- The list ---------------------------------------------------------------------------------

int engineList(db::Database& database, const QString& pdf)
{
    // Reads the same select as the floor, in the same order.
    const RecordData rows = readRows(database, QStringLiteral("select MNR, NAME, VORNAME, ORT, BETRAG from BENCH_MEMBERS order by MNR"));
    reports::Report report;
    report.loadFromText(ListXml, QStringLiteral("BENCH_LISTE"));
    // The report keeps a pointer to `rows`; the local lives until the function returns, which
    // covers preparing and writing.
    report.setDataset(QStringLiteral("frxTab"), &rows);
    report.prepareReport();
    // The prepared pages are written as PDF; their count is returned so that the floor can break
    // its rows over the same number of pages.
    reports::writePdf(report.preparedPages(), pdf);
    return report.preparedPages().pageCount();
}

// `pages` is the engine's page count. The floor derives its rows per page from it instead of
// measuring the layout itself.
void floorList(db::Database& database, const QString& pdf, int pages)
{
    const RecordData rows = readRows(database, QStringLiteral("select MNR, NAME, VORNAME, ORT, BETRAG from BENCH_MEMBERS order by MNR"));
    QPdfWriter writer(pdf);
    // At 1200 dpi one millimetre is 1200 / 25.4, about 47.24 device units; every position below is
    // given in millimetres and multiplied by `mm`.
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.setFont(reports::reportFont(reports::FontDef{QStringLiteral("DejaVu Sans"), 10, 0, 0, 0}));
    const double mm = 1200 / 25.4;
    // Rounds up: 5,000 rows on 100 pages gives 50 rows per page. With 5,001 rows it gives 51, so
    // the last page is shorter.
    const int perPage = int((rows.rows.size() + size_t(pages) - 1) / size_t(pages));
    const double widths[] = {15, 60, 40, 40, 35};
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        // Row index within its page. For example, row 50 with 50 per page gives 0 and starts a new
        // page; row 0 starts the first page without a newPage call.
        const int line = int(r) % perPage;
        if (r > 0 && line == 0)
            writer.newPage();
        if (line == 0)
            painter.drawText(QRectF(10 * mm, 10 * mm, 150 * mm, 6 * mm), QStringLiteral("Mitgliederliste"));
        const VarArray& row = rows.rows[r];
        double x = 10;
        for (int c = 0; c < 5; ++c) {
            // Column 4 is BETRAG and goes through money(); the other four columns are written as
            // their plain text.
            const QString text = c == 4 ? money(row[4], 2) : row[size_t(c)].toString();
            painter.drawText(QRectF(x * mm, (26 + line * 5) * mm, widths[c] * mm, 5 * mm), Qt::AlignLeft | Qt::AlignTop, text);
            // Columns start at 10, 25, 85, 125 and 165 mm.
            x += widths[c];
        }
    }
}

// --- The invoices -----------------------------------------------------------------------------

constexpr int ClubId = 7;
// The invoices printed: 1,000, or the bench's argument.
int g_invoices = 1000;
// The year of the charges and of the invoice run.
constexpr int Year = 2024;
// The invoice date that the charges carry into the invoice run.
const QDate InvoiceDate(2024, 3, 1);
// The same date is given to the program as its answer when it asks for the print date, and the
// floor writes it directly. Both sides write the same print date and derive the same payment
// target.
const QDate PrintDate(2024, 3, 15);

// The club as its form keeps it, with the bank data the payment code names, its delivered
// form sets (what a new club gets) and two board members for the page footer.
void createClub(db::Database& database)
{
    // The club is written with the fixed key ClubId. Its bank data, tax number, creditor ID and
    // register number are read back by readClubLetter for the letter head and the payment code.
    ExecuteIBSQL(database, QStringLiteral(
        "insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME, STRASSE, PLZ, ORT, ZAHLART, BANK, BIC, IBAN, STEUERNR, "
        "GLAEUBIGER_ID, REGNR) values (?, '007', 'KGV Sonnenschein e.V.', 'Kleingärtnerverein Sonnenschein e.V.', "
        "'Gartenweg 1', '01067', 'Dresden', 'Überweisung', 'Stadtsparkasse Dresden', 'BYLADEM1001', "
        "'DE02120300000000202051', '203/140/01234', 'DE98ZZZ09999999999', 'VR 1234')"),
        {ClubId});
    // Gives the club the standard form sets that a new club gets. readClubLetter later joins
    // T_VE_REFORM to find the invoice form that the club has chosen.
    ExecuteIBSQL(database, QStringLiteral("execute procedure P_SET_VE_STANDARD_REFORM(?)"), {ClubId});
}

// The members (addresses, IBANs, one plot each) and their open charges of the year: lease by
// area, membership fee and water by consumption.
void createMembers(db::Database& database)
{
    // The name and address tables are indexed by the member number modulo their sizes, so the data
    // repeats in a fixed pattern and each run writes the same members.
    const char* const surnames[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weiß", "Krüger", "Hoffmann",
                                    "Schäfer", "Köhler", "Groß", "Böhme", "Lehmann", "Förster"};
    const char* const women[] = {"Anna", "Jördis", "Gisela", "Renate", "Ursula", "Bärbel"};
    const char* const men[] = {"Hans-Jürgen", "Klaus", "Günter", "Jörg", "Peter", "Björn", "Uwe"};
    const char* const streets[] = {"Gartenstraße", "Am Anger", "Lößnitzweg", "Schillerstraße", "Rosenweg",
                                   "Königsbrücker Straße"};
    const char* const places[][2] = {{"01067", "Dresden"}, {"01445", "Radebeul"}, {"01640", "Coswig"},
                                      {"01705", "Freital"}};
    UnitOfWork::run(database, [&](db::Transaction& t) {
        db::Statement member(t, QStringLiteral(
            "insert into T_MITGL (ID_MG, ID_VE, MNR, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, ZAHLART, ZAHLUNGSMODUS, "
            "ARCHIVSATZ, BANK, BIC, IBAN, P_MITPACHT, VERHEIRATET) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Überweisung', "
            "'J', 'N', 'Stadtsparkasse Dresden', 'BYLADEM1001', ?, 'N', 'N')"));
        db::Statement plot(t, QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, ATT, FLAECHE) "
                                             "values (?, ?, ?, ?, ?, ?)"));
        db::Statement charge(t, QStringLiteral(
            "insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, KONTO, ME, NKST, BMENGE, EBETRAG, "
            "GBETRAG, DATUM, STATUS, DA, ID_PZ, GARTEN, ATT) values (?, ?, ?, 'M', ?, ?, ?, ?, ?, ?, ?, "
            "round(cast(? as numeric(18,4)) * cast(? as numeric(18,4)), 2), ?, 'A', 'N', ?, ?, ?)"));
        qint64 idSoll = 0;
        for (int i = 1; i <= g_invoices; ++i) {
            // Every third member is a woman (i = 3, 6, 9, ...); this chooses the salutation and
            // the table of first names.
            const bool woman = i % 3 == 0;
            const QString first = QString::fromUtf8(woman ? women[i % 6] : men[i % 7]);
            const auto& place = places[i % 4];
            // The account number is 1000000000 + i * 7919; for i = 1 that is 1000007919. Each
            // member therefore gets a distinct IBAN built from the same bank code.
            const QString iban = NormalizeIBAN(BuildIBAN(QStringLiteral("BYLADEM1001"), QStringLiteral("12030000"),
                                                         QString::number(1000000000LL + i * 7919LL)));
            // ID_MG and MNR are both i, so member i owns plot i and, after the invoice run, one
            // invoice.
            member.execute({i, ClubId, i, woman ? QStringLiteral("Frau") : QStringLiteral("Herr"),
                            QString::fromUtf8(surnames[i % 13]), first,
                            QStringLiteral("%1 %2").arg(QString::fromUtf8(streets[i % 6])).arg(1 + i % 97),
                            QString::fromLatin1(place[0]), QString::fromUtf8(place[1]), iban});
            // Every fourth plot gets the attribute "a". The same value is written to the plot and
            // to the member's charges.
            const QString att = i % 4 == 0 ? QStringLiteral("a") : QString();
            // The plot area is 250 + i % 150; for i = 1 that is 251, for i = 150 it is 250. The
            // lease charge uses this area as its quantity.
            const Money area = Money::fromInt(250 + i % 150);
            plot.execute({i, ClubId, i, QString::number(i), att, area});
            struct Row {
                int idKa;
                QString text, konto, me;
                int decimals;
                Money quantity, price;
            };
            // Three charges per member, so each invoice has three positions: lease by area,
            // membership fee and water by consumption. The `decimals` field is written to NKST,
            // and the floor uses it to format the unit price.
            const Row rows[] = {
                {1000, QStringLiteral("Pacht %1 für Parzelle %2").arg(Year).arg(i), QStringLiteral("4010"),
                 QStringLiteral("m²"), 4, area, Money::fromUnits(1850)},
                {1100, QStringLiteral("Mitgliedsbeitrag %1").arg(Year), QStringLiteral("4000"), QStringLiteral("Stk"), 2,
                 Money::fromInt(1), Money::fromInt(48)},
                {9000, QStringLiteral("Wasser: Verbrauch laut Zählerablesung"), QStringLiteral("4300"),
                 QStringLiteral("m³"), 4, Money::fromUnits(125000 + (i % 20) * 10000), Money::fromUnits(23150)},
            };
            // Quantity and price are passed twice: once for BMENGE and EBETRAG, and once more as
            // the factors of GBETRAG, which the statement rounds to two places. idSoll counts up
            // from 1, giving keys 1 to 3n.
            for (const Row& row : rows)
                charge.execute({++idSoll, i, Year, row.idKa, row.text, row.konto, row.me, row.decimals, row.quantity,
                                row.price, row.quantity, row.price, InvoiceDate, i, i, att});
        }
        // Members 1 and 2 become the two board members, in VPOS order. readClubLetter reads at
        // most two of them, in the same order, for the footer.
        db::Statement board(t, QStringLiteral("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, ZB, AKTIV, R_INFO) "
                                              "values (?, ?, ?, ?, 'J', 'J', ?)"));
        board.execute({ClubId, 1, QStringLiteral("Vorsitzender"), QStringLiteral("1"), QStringLiteral("Tel. 0351 4711")});
        board.execute({ClubId, 2, QStringLiteral("Kassiererin"), QStringLiteral("2"), QStringLiteral("Tel. 0351 4712")});
    });
}

// The club's invoice run over its members; the invoices' keys in the list's order (number).
QList<qint64> writeInvoices(db::Database& database, const TStorage& settings)
{
    // Runs the program's own invoice run. A short count throws here, so nothing is timed over
    // fewer invoices than were asked for.
    const InvoiceRunResult run =
        InvoiceWriter(database, settings).invoiceMembers(ClubId, Year, ChargeScope::Year, InvoiceDate);
    if (run.invoices() != g_invoices)
        throw std::runtime_error(qPrintable(QStringLiteral("the invoice run wrote %1 invoices instead of %2: %3")
                                                .arg(run.invoices()).arg(g_invoices).arg(run.summary())));
    // The keys in RENR order, as the invoice list orders them. The floor reads its headers in the
    // same order.
    return UnitOfWork::read(database, [](db::Transaction& t) {
        QList<qint64> ids;
        db::Statement select(t, QStringLiteral("select ID_RE from T_VE_REKOPF where ID_ABS = ? order by RENR"));
        db::ResultSet rows = select.open({ClubId});
        while (rows.next())
            ids << rows.value(0).toInt64();
        return ids;
    });
}

// The program's side: the report module as the program builds it, with the preview's step
// that saves the collected pages as PDF in place of the preview window.
class ProgramPrint {
public:
    // Everything is set on the context before the report module is built, because the module is
    // given the context's state, settings and temp tables. The show handler replaces the preview
    // window: it saves the collected pages to m_pdf and counts them.
    explicit ProgramPrint(db::Database& database) : context(database)
    {
        // The REPORTS folder is looked for beside the bench's executable.
        context.state().paths.InstallDir = QCoreApplication::applicationDirPath() + u'/'; // REPORTS/ beside the program
        context.state().conn.embedmode = true;
        context.state().gjahr = Year;
        context.state().pID_VE = ClubId;
        context.setSetting(QStringLiteral("GIROCODE"), true);
        // The answer given when the print asks for the print date. The floor uses the same date.
        context.dateAnswer = PrintDate; // the print date, asked once per run
        module = std::make_unique<TQELR>(database, context.tempTables(), context.settings(), context.state());
        module->setShowHandler([this](const reports::PreparedReport& pages, TQELR&) {
            reports::exportReport(pages, reports::ReportExportFormat::Pdf, m_pdf);
            m_pages = pages.pageCount();
        });
        // The print code takes its report module from the context, so this points the batch print
        // at the module built above.
        context.reportsOverride = module.get();
    }

    // Prints the invoices into one PDF file; the pages written.
    int print(const QList<qint64>& ids, const QString& pdf)
    {
        // The show handler reads m_pdf and m_pages through `this`, so they must be set before the
        // batch starts.
        m_pdf = pdf;
        m_pages = 0;
        // Messages of an earlier run are cleared so that only this run's messages are reported and
        // counted.
        context.scriptedPrompter().clear();
        // Prints the marked invoices as the invoice list does; the return value is the number of
        // invoices printed.
        const int printed = printInvoiceBatch(context, InvoiceLevel::Member, ids, InvoiceBatch{}, nullptr);
        for (const ScriptedPrompter::Message& message : context.scriptedPrompter().messages())
            std::fprintf(stderr, "report_bench: the print said: %s\n", qPrintable(message.text));
        // A run counts as failed when fewer invoices than given were printed, or when the print
        // showed any message.
        if (printed != ids.size() || !context.scriptedPrompter().messages().isEmpty())
            ++bench::g_failed;
        // Stays 0 when the show handler never ran.
        return m_pages;
    }

    test::TestAppContext context;
    std::unique_ptr<TQELR> module;

private:
    QString m_pdf;
    int m_pages = 0;
};

// --- The invoices' floor ----------------------------------------------------------------------

// What the letters share: the club, its invoice form set and its board.
struct ClubLetter {
    // The club's address and bank fields from T_VEREINE, trimmed.
    QString name, street, plz, ort, bank, bic, iban, taxNumber, creditorId, regNr;
    // Texts of the chosen invoice form set. targetText still holds the [DATUM] placeholder, and
    // footText holds [GNR].
    QString title, headText, targetText, footText;
    // Days from the print date to the payment target.
    int days = 0;
    // One footer line per board member; a line stays empty when there are fewer than two members.
    QString board1, board2;
};

// Three selects in the caller's transaction: the club, its invoice form set, and its board.
ClubLetter readClubLetter(db::Transaction& t)
{
    ClubLetter c;
    {
        db::Statement select(t, QStringLiteral("select VEREIN, STRASSE, PLZ, ORT, BANK, BIC, IBAN, STEUERNR, GLAEUBIGER_ID, "
                                               "REGNR from T_VEREINE where ID_VE = ?"));
        db::ResultSet row = select.open({ClubId});
        row.next();
        // The pointers follow the order of the select's columns, so value i goes to the i-th
        // field.
        QString* const fields[] = {&c.name, &c.street, &c.plz, &c.ort, &c.bank, &c.bic, &c.iban, &c.taxNumber,
                                   &c.creditorId, &c.regNr};
        for (int i = 0; i < 10; ++i)
            *fields[i] = row.value(i).toString().trimmed();
    }
    {
        // Joins the form set named by the club's REFORMULAR, compared without regard to case, of
        // type 'R'. Only the first row is read.
        db::Statement select(t, QStringLiteral("select F.TITEL, F.KOPFTEXT, F.ZZTEXT, F.FUSSTEXT, F.ZZTAGE from T_VEREINE V "
                                               "join T_VE_REFORM F on F.ID_VE = V.ID_VE and upper(F.FORMULAR) = "
                                               "upper(V.REFORMULAR) and F.TYP = 'R' where V.ID_VE = ?"));
        db::ResultSet row = select.open({ClubId});
        row.next();
        c.title = row.value(0).toString();
        c.headText = row.value(1).toString();
        c.targetText = row.value(2).toString();
        c.footText = row.value(3).toString();
        c.days = row.value(4).toInt();
    }
    // `rows 1 to 2` limits the board to the first two active members with ZB = 'J', in VPOS order.
    // The left join keeps a board row even when no member matches it.
    db::Statement select(t, QStringLiteral("select V.FUNKTION, M.VORNAME, M.NAME, V.R_INFO from T_VE_VORSTAND V "
                                           "left join T_MITGL M on M.ID_MG = V.ID_MG where V.ID_VE = ? and V.ZB = 'J' "
                                           "and V.AKTIV = 'J' order by V.VPOS rows 1 to 2"));
    db::ResultSet rows = select.open({ClubId});
    QStringList lines;
    while (rows.next())
        lines << rows.value(0).toString().trimmed() + QStringLiteral(": ") + rows.value(1).toString().trimmed() + u' '
                     + rows.value(2).toString().trimmed() + QStringLiteral(", ") + rows.value(3).toString().trimmed();
    // QStringList::value returns an empty string past the end, so a club with one board member
    // gets an empty second line, and `text` then skips it.
    c.board1 = lines.value(0);
    c.board2 = lines.value(1);
    return c;
}

// One printed position. `decimals` is used only for the unit price and defaults to 2.
struct FloorPosition {
    QString pos, text, me;
    Money quantity, price, total;
    int decimals = 2;
};

// One letter: the header and member fields, the sums that go into the payment code, and the
// positions in POS order.
struct FloorInvoice {
    qint64 idRe = 0;
    QString renr, salutation, name, street, place, mnr, plots, year;
    InvoiceSums sums;
    std::vector<FloorPosition> positions;
};

// Headers with their members, then all positions, then all plots: three set-wise selects.
std::vector<FloorInvoice> readFloorInvoices(db::Transaction& t)
{
    // Filled in header order; the two hashes map an invoice key or a member key to an index into
    // this vector.
    std::vector<FloorInvoice> invoices;
    // The indices stay valid because the vector is only appended to while the hashes are filled.
    QHash<qint64, size_t> byId;
    QHash<int, size_t> byMember;
    {
        db::Statement select(t, QStringLiteral(
            "select K.ID_RE, K.RENR, K.SUMME, K.OSUMME, K.ABR_JAHR, K.ID_MG, M.MNR, M.ANREDE, M.NAME, M.VORNAME, M.STRASSE, "
            "M.PLZ, M.ORT, M.P_MITPACHT, M.VERHEIRATET, M.P_ANREDE, M.P_NAME, M.P_VORNAME, K.MAHN1GEB, K.MAHN1BEZ, K.MAHN2GEB, "
            "K.MAHN2BEZ from T_VE_REKOPF K "
            "left join T_MITGL M on M.ID_MG = K.ID_MG where K.ID_ABS = ? order by K.RENR"));
        db::ResultSet rows = select.open({ClubId});
        while (rows.next()) {
            FloorInvoice invoice;
            invoice.idRe = rows.value(0).toInt64();
            invoice.renr = rows.value(1).toString().trimmed();
            // Columns 2, 3 and 18 to 21, in the order the InvoiceSums aggregate takes them;
            // invoiceCodeAmount later derives the payment code's amount from them.
            invoice.sums = {rows.value(2).toMoney(),  rows.value(3).toMoney(),  rows.value(18).toMoney(),
                             rows.value(19).toMoney(), rows.value(20).toMoney(), rows.value(21).toMoney()};
            invoice.year = rows.value(4).toString().trimmed();
            invoice.mnr = rows.value(6).toString();
            const auto text = [&](int i) { return rows.value(i).toString().trimmed(); };
            // The salutation and name lines come from the member's fields together with the
            // partner fields P_ANREDE, P_NAME and P_VORNAME and the two flags, through the same
            // helpers the letter rules use.
            const SalutationLines lines = salutationLines(
                Get_AnredeName(text(7), text(8), text(9), text(15), text(16), text(17), text(13), text(14)));
            invoice.salutation = lines.salutation;
            invoice.name = lines.name;
            invoice.street = text(10);
            invoice.place = text(11) + u' ' + text(12);
            byId.insert(invoice.idRe, invoices.size());
            // A member with several invoices would keep only the last one's index. Here each
            // member has exactly one invoice.
            byMember.insert(rows.value(5).toInt(), invoices.size());
            invoices.push_back(std::move(invoice));
        }
    }
    {
        // Sorted by invoice and then by POS, so each invoice's positions are appended in print
        // order.
        db::Statement select(t, QStringLiteral("select P.ID_RE, P.POS, P.TEXT, P.BMENGE, P.ME, P.EBETRAG, P.NKST, P.GBETRAG "
                                               "from T_VE_REPOS P join T_VE_REKOPF K on K.ID_RE = P.ID_RE "
                                               "where K.ID_ABS = ? order by P.ID_RE, P.POS"));
        db::ResultSet rows = select.open({ClubId});
        while (rows.next()) {
            FloorPosition p{rows.value(1).toString(), rows.value(2).toString(), rows.value(4).toString(),
                            rows.value(3).toMoney(), rows.value(5).toMoney(), rows.value(7).toMoney(),
                            rows.value(6).isEmpty() ? 2 : rows.value(6).toInt()};
            // All positions come from this club's headers, so every ID_RE read here is in byId.
            invoices[byId.value(rows.value(0).toInt64())].positions.push_back(std::move(p));
        }
    }
    // Plots are appended per member as "GARTEN ATT" and joined with "; ". For example, plot 4
    // gives "4 a", while plot 1 gives "1 " with a trailing space because its attribute is empty.
    db::Statement select(t, QStringLiteral("select ID_MG, GARTEN, ATT from T_PARZ where ID_VE = ? order by ID_MG, ID_PZ"));
    db::ResultSet rows = select.open({ClubId});
    while (rows.next()) {
        const auto at = byMember.constFind(rows.value(0).toInt());
        // Plots of members who have no invoice are skipped.
        if (at == byMember.constEnd())
            continue;
        QString& plots = invoices[*at].plots;
        plots += (plots.isEmpty() ? QString() : QStringLiteral("; ")) + rows.value(1).toString() + u' '
                 + rows.value(2).toString();
    }
    return invoices;
}

// Reads everything in one read transaction, writes back in one transaction, and only then draws.
// The program instead reads and writes invoice by invoice.
void floorInvoices(db::Database& database, const QString& pdf)
{
    ClubLetter club;
    std::vector<FloorInvoice> invoices;
    UnitOfWork::read(database, [&](db::Transaction& t) {
        club = readClubLetter(t);
        invoices = readFloorInvoices(t);
    });
    // For example, if the form set gives 14 days, the target is 29.03.2024.
    const QDate target = PrintDate.addDays(club.days);
    const QString printDate = PrintDate.toString(QStringLiteral("dd.MM.yyyy"));
    const QString targetDate = target.toString(QStringLiteral("dd.MM.yyyy"));
    // What the print writes back: print date, payment target and the state open.
    UnitOfWork::run(database, [&](db::Transaction& t) {
        // One update for all the club's invoices: a state that is null, 'E' or empty becomes 'O',
        // and any other state is kept. On the second run this rewrites the same values.
        db::Statement(t, QStringLiteral("update T_VE_REKOPF set DRUCKDATUM = ?, ZAHLZIEL = ?, STATUS = case when STATUS "
                                        "is null or STATUS in ('E', '') then 'O' else STATUS end where ID_ABS = ?"))
            .execute({PrintDate, target, ClubId});
    });

    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // Device units per millimetre at 1200 dpi, the same scale as the list's floor.
    const double mm = 1200 / 25.4;
    // Fonts go through reports::reportFont, as in the engine, so that both sides render text with
    // the same face.
    const auto font = [](double size, bool bold = false, bool underline = false) {
        return reports::reportFont(reports::FontDef{QStringLiteral("DejaVu Sans"), size, bold ? 1 : 0, 0, underline ? 1 : 0});
    };
    const QFont normal = font(10), bold = font(10, true), small = font(9), tiny = font(7), tinyLine = font(7, false, true),
                title = font(12, true);
    // Page coordinates of the definition: 20 mm left and 10 mm top margin.
    const auto text = [&](double x, double y, double w, double h, const QString& s, const QFont& f,
                          int flags = Qt::AlignLeft | Qt::AlignTop) {
        // Empty texts draw nothing, so empty values such as the blank "Unser Zeichen" field or a
        // missing board line cost no drawing call.
        if (s.isEmpty())
            return;
        painter.setFont(f);
        // Word wrap is always on; the rectangle's height only sets the position, since drawText
        // does not clip without Qt::TextDontClip being absent...
        painter.drawText(QRectF((20 + x) * mm, (10 + y) * mm, w * mm, h * mm), flags | Qt::TextWordWrap, s);
    };
    const auto line = [&](double y) {
        // The pen is widened only for the rule and set back to a thin black pen, so that later
        // text is drawn with the default pen.
        painter.setPen(QPen(Qt::black, 0.3 * mm));
        painter.drawLine(QPointF(20 * mm, (10 + y) * mm), QPointF((20 + 175) * mm, (10 + y) * mm));
        painter.setPen(Qt::black);
    };
    // Flags for right-aligned cells.
    const int right = Qt::AlignRight | Qt::AlignTop;
    const QString senderBlock = club.name + u'\n' + club.street + u'\n' + club.plz + u' ' + club.ort;
    const QString senderLine = club.name + QStringLiteral(", ") + club.street + QStringLiteral(", ") + club.plz + u' ' + club.ort;
    // The formatted IBAN is shown in the footer, while the payment code is built from the
    // unformatted one.
    const QString clubIban = FormatIBAN(club.iban);
    // The payment target goes into the form's [DATUM] placeholder. The text is the same in every
    // letter, which is why its height is measured only once.
    const QString paymentText = QString(club.targetText).replace(QStringLiteral("[DATUM]"), targetDate);
    // The payment text is the same in every letter: measured once, the foot text follows it.
    const double paymentHeight = std::max(5.0, QFontMetricsF(normal, &writer)
                                                   .boundingRect(QRectF(0, 0, 175 * mm, 1000 * mm),
                                                                 Qt::TextWordWrap, paymentText)
                                                   .height() / mm);
    // newPage runs before every letter except the first, so the PDF has exactly one page per
    // invoice.
    bool first = true;
    for (const FloorInvoice& invoice : invoices) {
        if (!first)
            writer.newPage();
        first = false;
        // Letter head and address.
        text(115, 26, 60, 26, senderBlock, small);
        text(0, 35, 85, 4, senderLine, tinyLine);
        text(0, 42, 85, 5, invoice.salutation, normal);
        text(0, 47, 85, 5, invoice.name, normal);
        text(0, 52, 85, 5, invoice.street, normal);
        text(0, 57, 85, 5, invoice.place, normal);
        const QString labels[] = {QStringLiteral("Rechnungs-Nr.:"), QStringLiteral("Mitglieds-Nr.:"), QStringLiteral("Garten:"),
                                  QStringLiteral("Datum:"), QStringLiteral("Zahlungsziel:"), QStringLiteral("Unser Zeichen:"),
                                  QStringLiteral("Steuer-Nr.:"), QStringLiteral("Jahr:")};
        const QString values[] = {invoice.renr, invoice.mnr, invoice.plots, printDate, targetDate, QString(),
                                  club.taxNumber, invoice.year};
        // Eight label rows 4.5 mm apart, from 58 mm down to 89.5 mm. They end above the title at
        // 98 mm.
        for (int i = 0; i < 8; ++i) {
            text(115, 58 + i * 4.5, 28, 4.5, labels[i], small);
            text(143, 58 + i * 4.5, 32, 4.5, values[i], small);
        }
        text(0, 98, 175, 6, club.title, title);
        text(0, 105, 175, 5, club.headText, normal);
        // Positions.
        const QString columns[] = {QStringLiteral("Pos"), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"),
                                   QStringLiteral("ME"), QStringLiteral("Preis"), QStringLiteral("Betrag €")};
        // Column starts in millimetres. The last column ends at 148 + 27 = 175 mm, which is where
        // the rules end.
        const double xs[] = {0, 10, 90, 112, 124, 148};
        const double ws[] = {10, 80, 20, 12, 24, 27};
        const bool rightAligned[] = {false, false, true, false, true, true};
        for (int c = 0; c < 6; ++c)
            text(xs[c], 113, ws[c], 5, columns[c], bold, rightAligned[c] ? right : Qt::AlignLeft | Qt::AlignTop);
        line(119);
        // Positions start at 121 mm and advance 5.5 mm each; three positions leave y at 137.5 mm
        // for the total.
        double y = 121;
        // The total drawn is the sum of the positions' amounts, not the header's SUMME.
        Money sum;
        for (const FloorPosition& p : invoice.positions) {
            const QString cells[] = {p.pos, p.text, p.quantity.toDisplayString(2), p.me, p.price.toDisplayString(p.decimals),
                                     p.total.toDisplayString(2)};
            for (int c = 0; c < 6; ++c)
                text(xs[c], y, ws[c], 5, cells[c], normal, rightAligned[c] ? right : Qt::AlignLeft | Qt::AlignTop);
            sum += p.total;
            y += 5.5;
        }
        // Total and letter texts.
        line(y + 1);
        // The total goes 2 mm below the rule that closes the positions.
        text(90, y + 2, 58, 6, QStringLiteral("Rechnungsbetrag"), bold);
        text(135, y + 2, 40, 6, sum.toDisplayString(2), bold, right);
        text(0, y + 11, 175, paymentHeight, paymentText, normal);
        // The foot text starts below the measured height of the payment text. [GNR] is replaced by
        // the first plot: section(0, 0) takes the text before the first "; ".
        text(0, y + 12 + paymentHeight, 175, 5, QString(club.footText).replace(QStringLiteral("[GNR]"), invoice.plots.section(QStringLiteral("; "), 0, 0)),
             normal);
        // The payment code at the foot of the letter.
        const GiroCode code = GiroCodePayload({club.name, club.iban, club.bic, invoiceCodeAmount(invoice.sums),
                                               clubInvoiceRemittance(invoice.renr, invoice.plots, QStringLiteral("APP"))});
        // The same encoder as the engine's payment code turns the payload into rows of modules.
        const auto modules = reports::encodeQrCode(code.bytes());
        // The code is 27.2 mm wide (34 * 0.8) divided by the number of modules per row. With 45
        // modules, for example, each one is about 0.6 mm; the max() guards against an empty
        // matrix.
        const double cell = 34 * 0.8 / double(std::max<size_t>(1, modules.size()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        // Each run of consecutive dark modules in a row is drawn as one rectangle instead of one
        // rectangle per module. The code starts 20 mm from the left and 232 mm from the top of the
        // page.
        for (size_t r = 0; r < modules.size(); ++r) {
            size_t c = 0;
            while (c < modules[r].size()) {
                if (!modules[r][c]) {
                    ++c;
                    continue;
                }
                size_t end = c;
                while (end < modules[r].size() && modules[r][end])
                    ++end;
                // Columns c up to end - 1 form one dark run; the loop continues after it.
                painter.drawRect(QRectF((20 + c * cell) * mm, (10 + 222 + r * cell) * mm, (end - c) * cell * mm, cell * mm));
                c = end;
            }
        }
        // The brush stays black, but text uses the pen, which is restored here after the NoPen
        // that the rectangles needed.
        painter.setPen(Qt::black);
        text(40, 226, 135, 5, QStringLiteral("Bequem bezahlen mit dem GiroCode"), bold);
        text(40, 232, 135, 10,
             QStringLiteral("Scannen Sie den Code mit Ihrer Banking-App: Empfänger, IBAN, Betrag und Verwendungszweck sind dann "
                            "schon eingetragen."),
             small);
        // Bank footer of the first page.
        painter.setPen(QPen(Qt::black, 0.2 * mm));
        // Page coordinates without the definition's offsets: the footer rule runs from 20 to 195
        // mm at 268 mm.
        painter.drawLine(QPointF(20 * mm, 268 * mm), QPointF(195 * mm, 268 * mm));
        painter.setPen(Qt::black);
        const QString footLabels[] = {QStringLiteral("Bank:"), QStringLiteral("IBAN:"), QStringLiteral("BIC:"),
                                      QStringLiteral("Reg.-Nr.:")};
        const QString footValues[] = {club.bank, clubIban, club.bic, club.regNr};
        // Four label and value rows 4 mm apart, starting at 259 mm.
        for (int i = 0; i < 4; ++i) {
            text(0, 259 + i * 4, 14, 4, footLabels[i], tiny);
            text(14, 259 + i * 4, 50, 4, footValues[i], tiny);
        }
        // The two board lines sit beside the bank data.
        text(66, 259, 109, 4, club.board1, tiny);
        text(66, 263, 109, 4, club.board2, tiny);
    }
}
} // namespace

// The list is measured first, then the invoices are set up outside the timing, then the program's
// print and the floor take turns.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A count below 1, or text that does not parse as a number, gives 1 invoice.
    if (argc > 1)
        g_invoices = std::max(1, std::atoi(argv[1]));
    test::TestDatabase database;
    createData(database.db());
    QTemporaryDir dir;
    std::printf("report_bench (load average %s)\n", bench::loadAverage().constData());

    int listPages = 0;
    // The engine must run first, because listPages, which the floor needs, is set here. Each
    // figure is the better of two runs.
    const double list = bench::bestOfMs(2, [&] { listPages = engineList(database.db(), dir.filePath(QStringLiteral("liste.pdf"))); });
    const double listFloor = bench::bestOfMs(2, [&] { floorList(database.db(), dir.filePath(QStringLiteral("liste_floor.pdf")), listPages); });
    std::printf("list: 5000 rows, %d pages\n", listPages);
    bench::report("list: read, layout, PDF", list, listFloor, 3.0, 0);

    // The invoices, set up outside the times: members, charges and the program's invoice run.
    QList<qint64> ids;
    // Built before the setup, because the invoice run takes its settings from this context.
    ProgramPrint program(database.db());
    double setUpMs = 0;
    // Failures in the setup end the bench with code 2, whether they are the program's Error or a
    // standard exception.
    try {
        setUpMs = bench::timeMs([&] {
            createClub(database.db());
            createMembers(database.db());
            ids = writeInvoices(database.db(), program.context.settings());
        });
    } catch (const Error& e) {
        std::fprintf(stderr, "report_bench: %s\n", qPrintable(e.message()));
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "report_bench: %s\n", e.what());
        return 2;
    }
    // With QEL_BENCH_KEEP set, the PDFs go to that folder; otherwise they go to the temporary
    // folder. Each run overwrites them.
    const QString keep = qEnvironmentVariable("QEL_BENCH_KEEP");
    const QDir folder(keep.isEmpty() ? dir.path() : keep);
    const QString programPdf = folder.filePath(QStringLiteral("rechnungen.pdf"));
    const QString floorPdf = folder.filePath(QStringLiteral("rechnungen_floor.pdf"));
    // Program and floor take turns; the better run of each counts. The first run asks the
    // print date, the second is a reprint that keeps it: the same work otherwise.
    int invoicePages = 0;
    // The bests start at the largest double, so the first run always sets them.
    double invoices = std::numeric_limits<double>::max(), invoicesFloor = std::numeric_limits<double>::max();
    double invoicesCpu = std::numeric_limits<double>::max(), invoicesFloorCpu = std::numeric_limits<double>::max();
    // The time and the process's CPU time (the embedded engine runs in it) of one run.
    const auto timed = [](double& best, double& bestCpu, const std::function<void()>& work) {
        // The CPU time of the process includes the embedded database engine's work, because it
        // runs in the same process.
        const double cpuBefore = bench::processCpuMs();
        best = std::min(best, bench::timeMs(work));
        // The best wall time and the best CPU time are taken separately, so the two can come from
        // different runs.
        bestCpu = std::min(bestCpu, bench::processCpuMs() - cpuBefore);
    };
    // Program and floor alternate within each of the two rounds, so that each gets the same share
    // of any change in machine load.
    for (int run = 0; run < 2; ++run) {
        timed(invoices, invoicesCpu, [&] { invoicePages = program.print(ids, programPdf); });
        timed(invoicesFloor, invoicesFloorCpu, [&] { floorInvoices(database.db(), floorPdf); });
    }
    // PDF sizes are printed in KiB, rounded down.
    std::printf("invoices: %lld invoices (set up in %.1f s), %d pages, PDF %lld KiB, floor's PDF %lld KiB\n",
                static_cast<long long>(ids.size()), setUpMs / 1000, invoicePages, QFile(programPdf).size() / 1024,
                QFile(floorPdf).size() / 1024);
    bench::report("invoices: the program's print into one PDF", invoices, invoicesFloor, 3.0, 5000);
    // The ratio is printed as 0 when the floor's CPU time is 0.
    std::printf("%-50s %9.1f ms  floor %9.1f ms  ratio %6.2f\n", "  CPU time of the print vs. of the floor", invoicesCpu,
                invoicesFloorCpu, invoicesFloorCpu > 0 ? invoicesCpu / invoicesFloorCpu : 0);
    std::printf("load average after: %s\n", bench::loadAverage().constData());
    // Returns 1 when any report or check counted a failure.
    return bench::g_failed == 0 ? 0 : 1;
}
