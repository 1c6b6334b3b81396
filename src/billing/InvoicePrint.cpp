/*
 * Prints club-to-member and federation-to-club invoices one by one within a batch, and writes each
 * invoice's print date, payment target and open status back to its header. Each print call reads
 * header, form, sender and recipient data in short read-only transactions. It then fills an
 * in-memory row set (member invoices) or temporary tables (federation invoices), sets the report's
 * memo fields and payment code, and hands over to finish(), which prepares and delivers the
 * report. startBatch() comes first: it resets the batch print date, the preview pages and the
 * first-print flag. Write-backs can share one open transaction, and a failed commit takes every
 * invoice of that group back out of the preview, the file list and the counts.
 */
#include "billing/InvoicePrint.h"

#include "billing/GiroCodePayload.h"
#include "billing/InvoiceDefaults.h"
#include "billing/InvoiceLetterRules.h"
#include "billing/LeasePositionMerge.h"
#include "billing/LetterParts.h"
#include "billing/PaymentOrders.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementScope.h"
#include "foundation/db/Transaction.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/util/StringUtils.h"
#include "payments/bank/Iban.h"
#include "reports/TQELR.h"

#include <QFile>

namespace qel {

namespace {

// These report files are used when the chosen form names none, and they are the defaults offered
// when no form name is given.
const QString StandardClubInvoice = QStringLiteral("VE_RECHNUNG");
const QString StandardFederationInvoice = QStringLiteral("VB_RECHNUNG");
// An invoice prints the invoice set of the chosen name, never a reminder set of that name.
const QString InvoiceFormType = QStringLiteral("R");

// The columns of one row of a select (empty when there is none), read in its own transaction.
struct Row {
    bool found = false;
    std::vector<db::Column> columns;
    VarArray values;
    // Looks a column up by its exact name. An unknown column, or a row that was not found, gives
    // an empty Value.
    Value operator[](const char* name) const
    {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name == QLatin1String(name))
                return values[i];
        return {};
    }
    QString text(const char* name) const { return (*this)[name].toString().trimmed(); }
};

// Each read gets its own read-only transaction scoped to this call, so no read stays open across a
// question to the user; only the first row is kept.
Row readRow(db::Database& database, const QString& sql, const db::Params& params)
{
    Row row;
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    std::unique_ptr<db::Statement> owned;
    db::ResultSet rows = db::statementIn(transaction, sql, owned).open(params);
    if (rows.next()) {
        row.found = true;
        row.columns = rows.columns();
        row.values = rows.row();
    }
    return row;
}

// Closes the report's data tables on every path.
struct DataTablesClosed {
    TADBs& temp;
    // Runs when the federation print leaves its scope by return or exception, so the report's two
    // data tables do not stay open for the next invoice.
    ~DataTablesClosed()
    {
        temp.ATAB().close();
        temp.ATAB2().close();
    }
};

// The header's sums; both levels' headers carry the same columns.
InvoiceSums invoiceSums(const Row& header)
{
    // The sums follow the order InvoiceSums takes them: SUMME, OSUMME, then MAHN1GEB, MAHN1BEZ,
    // MAHN2GEB, MAHN2BEZ.
    return {header["SUMME"].toMoney(),    header["OSUMME"].toMoney(),   header["MAHN1GEB"].toMoney(),
            header["MAHN1BEZ"].toMoney(), header["MAHN2GEB"].toMoney(), header["MAHN2BEZ"].toMoney()};
}

// The index of a field the select names (the first of that name; the others are numbered).
int fieldIndex(const RecordData& data, const char* name)
{
    // The match is case-insensitive. In the member select K.* comes first, so NAME and VORNAME
    // resolve to the header's columns.
    for (size_t i = 0; i < data.fields.size(); ++i)
        if (data.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return int(i);
    // The Error reaches guarded(), which notes it and skips the invoice.
    throw Error(QStringLiteral("Der Rechnung fehlt das Feld %1.").arg(QLatin1String(name)));
}

QString dateText(const QDate& date)
{
    // An invalid date prints as empty text.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

QString DebitWithoutCodeText(int count)
{
    // Zero or a negative count gives no text, and 1 takes the singular sentence; 3, for example,
    // gives the plural sentence with "3".
    if (count <= 0)
        return {};
    return count == 1 ? QStringLiteral("Bei 1 Lastschrift-Rechnung wurde kein Zahlungscode gedruckt.")
                      : QStringLiteral("Bei %1 Lastschrift-Rechnungen wurde kein Zahlungscode gedruckt.").arg(count);
}

// One invoice on its way out: what the output and the write-back need.
struct InvoicePrinter::Letter {
    InvoiceLevel level = InvoiceLevel::Member;
    qint64 idRe = 0;
    QString renr;
    QString name, vorname; // for the file name
    QDate printDate, target;
    bool debitWithoutCode = false; // collected by direct debit: the code was left out
    // The member print sets this, because it edits the rows in memory; the federation print leaves
    // it empty and prepares from the temporary tables.
    std::optional<RecordData> rows; // the report's rows when they are not in the temporary tables
};

// The letter settings are read once here, and the printer uses that reading for its whole life.
InvoicePrinter::InvoicePrinter(TQELR& reports, db::Database& database, TStorage& settings, LetterQuestions questions)
    : m_reports(reports), m_db(database), m_letterSettings(readLetterSettings(settings)), m_questions(std::move(questions))
{
}

void InvoicePrinter::startBatch(LetterOutput output, int count, const QString& pdfFolder)
{
    m_output = output;
    // Cleared so that the first invoice of the batch without a stored date asks for one, which
    // later ones then share.
    m_reports.RechDruckDatum = QDate();
    m_reports.PrepareNew = true;
    // A batch of three or more collected in the preview gets the name "Sammelreport" in finish().
    m_reports.Sammeldruck = count >= 3;
    m_reports.PDF_Path = pdfFolder;
    m_reports.ShowPrintdialog = true;
    m_reports.frxReport().preparedPages().clear();
    m_firstPrint = true;
}

void InvoicePrinter::note(const QString& renr, const QString& text)
{
    // An empty RENR notes the text as it is; otherwise the text is prefixed, for example as
    // "Rechnung A2401: text".
    m_notes << (renr.isEmpty() ? text : QStringLiteral("Rechnung %1: %2").arg(renr, text));
}

QDate InvoicePrinter::printDateFor(const QDate& stored, bool& cancelled)
{
    cancelled = false;
    if (stored.isValid())
        return stored; // a reprint keeps its date
    if (m_reports.RechDruckDatum.isValid())
        return m_reports.RechDruckDatum;
    // Today is offered as the default, and the callback may change it.
    QDate date = QDate::currentDate();
    commitWriteBack(); // nothing stays open while the user answers
    // No callback, a refusal or an invalid answer cancels the date, and the caller then stops the
    // batch.
    if (!m_questions.askPrintDate || !m_questions.askPrintDate(date) || !date.isValid()) {
        cancelled = true;
        return {};
    }
    // Later undated invoices of this batch take this date without asking.
    m_reports.RechDruckDatum = date;
    return date;
}

std::optional<QString> InvoicePrinter::chooseForm(int id, const QString& standard)
{
    commitWriteBack(); // nothing stays open while the user chooses
    // A nullopt answer makes both print paths return Stop.
    return m_questions.chooseFormOr(id, QStringLiteral("R"), standard);
}

InvoicePrintResult InvoicePrinter::Print_VE_Rechnung(qint64 idRe, int idVe, QString& formName)
{
    return guarded(idRe, [&] { return printClubInvoice(idRe, idVe, formName); });
}

InvoicePrintResult InvoicePrinter::Print_VB_Rechnung(qint64 idRe, QString& formName)
{
    return guarded(idRe, [&] { return printFederationInvoice(idRe, formName); });
}

InvoicePrintResult InvoicePrinter::guarded(qint64 idRe, const std::function<InvoicePrintResult()>& print)
{
    try {
        // Only qel::Error is turned into a skip, and other exceptions reach the caller.
        // Write-backs already pending stay in their group.
        return print();
    } catch (const Error& e) {
        // A database or engine failure leaves this invoice unchanged; the batch goes on.
        note({}, QStringLiteral("Rechnung (ID %1) nicht gedruckt: %2").arg(idRe).arg(e.message()));
        return InvoicePrintResult::Skipped;
    }
}

InvoicePrintResult InvoicePrinter::printClubInvoice(qint64 idRe, int idVe, QString& formName)
{
    if (idRe <= 0)
        return InvoicePrintResult::Skipped;
    // formName is in-out: a form chosen here is written back, so a caller passing the same string
    // again is not asked a second time.
    if (formName.trimmed().isEmpty()) {
        const std::optional<QString> chosen = chooseForm(idVe, StandardClubInvoice);
        if (!chosen)
            return InvoicePrintResult::Stop;
        formName = *chosen;
    }
    // Normalised after the choice, so " ve_rechnung " and "VE_RECHNUNG" find the same form.
    formName = formName.trimmed().toUpper();

    const Row header = readRow(m_db, QStringLiteral("select * from T_VE_REKOPF where ID_RE = ?"), {idRe});
    if (!header.found) {
        note({}, QStringLiteral("Die Rechnung %1 gibt es nicht mehr.").arg(idRe));
        return InvoicePrintResult::Skipped;
    }
    Letter letter;
    letter.level = InvoiceLevel::Member;
    letter.idRe = idRe;
    letter.renr = header.text("RENR");

    const LetterForm form = readLetterForm(m_db, InvoiceLevel::Member, idVe, formName, InvoiceFormType);
    // A missing form is noted but does not stop the print; the standard report file is then used.
    if (!form.found)
        note(letter.renr, QStringLiteral("Formulardaten %1 fehlen im akt. Verein").arg(formName));
    const QString formfile = form.formFile.isEmpty() ? StandardClubInvoice : form.formFile;
    const LetterSender sender = readLetterSender(m_db, InvoiceLevel::Member, idVe);
    if (!sender.found && idVe != 0)
        note(letter.renr, QStringLiteral("Vereinsdaten fehlen"));
    const SenderBlock block = senderBlock(form, sender, true, letterhead, false, m_letterSettings.zusatzAbs);
    const BoardLines board = Get_VorstandZeilen(m_db, InvoiceLevel::Member, idVe);

    bool cancelled = false;
    letter.printDate = printDateFor(header["DRUCKDATUM"].toDate(), cancelled);
    if (cancelled)
        return InvoicePrintResult::Stop;
    letter.target = invoicePaymentTarget(letter.printDate, form.days, form.fixedDate, header["ZAHLZIEL"].toDate());

    const int idMg = header["ID_MG"].toInt();
    const Row member = readRow(m_db, QStringLiteral("select BIC, IBAN, MANDATS_REF, MNR, P_MITPACHT, VERHEIRATET, ANREDE, NAME, "
                                                    "VORNAME, P_ANREDE, P_NAME, P_VORNAME from T_MITGL where ID_MG = ?"),
                               {idMg});
    SalutationLines lines;
    if (member.found)
        lines = salutationLines(Get_AnredeName(member.text("ANREDE"), member.text("NAME"), member.text("VORNAME"),
                                               member.text("P_ANREDE"), member.text("P_NAME"), member.text("P_VORNAME"),
                                               member.text("P_MITPACHT"), member.text("VERHEIRATET")));
    // The file name uses the member's name when the member row still exists, and the header's name
    // otherwise.
    letter.name = member.found ? member.text("NAME") : header.text("NAME");
    letter.vorname = member.found ? member.text("VORNAME") : header.text("VORNAME");
    const QString mnr = GetMNR_Mitgl(m_db, idMg);
    const QString plots = GetGaertenText(m_db, idMg, m_letterSettings.areaInPlots,
                                         [&](const QString& message) { note(letter.renr, message); });

    const auto placeholders = [&](const QString& text) {
        return m_reports.Fill_Platzhalter(text, member.text("BIC"), member.text("IBAN"), sender.creditorId,
                                          DebitMandateReference(member.text("MANDATS_REF"), member.text("MNR")), plots,
                                          letter.target);
    };
    const QString paymentText = placeholders(invoicePaymentText(header.text("ZA"), form.lstext, form.zztext, form.fixedDate));
    const QString footText = placeholders(form.fusstext);
    const QString year = header.text("ABR_JAHR").isEmpty() ? QString::number(letter.printDate.year()) : header.text("ABR_JAHR");

    // The positions with header and member, the recipient's lines in place of the stored ones;
    // read into memory as a copy into the temporary database would hold them.
    RecordData& rows = letter.rows.emplace(TADBs::ReadIBSQLResult(m_db,
        QStringLiteral("select K.*, P.*, M.*, cast(coalesce(S.GARTEN, '') as varchar(20)) || ' ' || coalesce(S.ATT, '') as PARZ, "
                       "cast(' ' as varchar(40)) as GARTEN from T_VE_REKOPF K left join T_MITGL M on M.ID_MG = K.ID_MG "
                       "left join T_VE_REPOS P on P.ID_RE = K.ID_RE left join T_MG_SOLL S on S.ID_SOLL = P.ID_SOLL "
                       "where K.ID_RE = ? order by P.POS"),
        {idRe}));
    const size_t nameField = size_t(fieldIndex(rows, "NAME")), firstNameField = size_t(fieldIndex(rows, "VORNAME"));
    const size_t salutationField = size_t(fieldIndex(rows, "ANREDE")), plotsField = size_t(fieldIndex(rows, "GARTEN"));
    // Each row gets the recipient. With salutation lines, their name and salutation replace NAME
    // and ANREDE, and VORNAME is emptied. Without them, NAME becomes first name and name joined:
    // "Anna" and "Meier" give "Anna Meier", and an empty first name gives "Meier".
    for (VarArray& row : rows.rows) {
        if (!lines.name.isEmpty()) {
            row[nameField] = lines.name;
            row[salutationField] = lines.salutation;
            row[firstNameField] = QString();
        } else {
            // As SQL's trim: blanks at either end only.
            row[nameField] = TrimBlanks(row[firstNameField].toString() + u' ' + row[nameField].toString());
        }
        // GARTEN is selected as a blank placeholder only so that it can be filled here with the
        // plots text.
        row[plotsField] = plots.trimmed();
    }

    // The standard name loads through Load_Report, and a form's own file loads through
    // Load_F_Report.
    const bool loaded = formfile == StandardClubInvoice ? m_reports.Load_Report(m_reports.frxReport(), formfile)
                                                        : m_reports.Load_F_Report(m_reports.frxReport(), formfile);
    if (!loaded) {
        note(letter.renr, QStringLiteral("Report %1 unbekannt").arg(formfile));
        return InvoicePrintResult::Skipped;
    }
    m_reports.formfile = formfile;

    setSenderObjects(m_reports, form, sender, block, board, letterhead);
    // Shown with two decimals; the same text fills both amount memos.
    const QString total = header["SUMME"].toMoney().toDisplayString(2);
    const QString memberName = member.text("NAME") + QStringLiteral(", ") + member.text("VORNAME");
    const std::pair<const char*, QString> memos[] = {
        {"sDruckdatum", dateText(letter.printDate)},
        {"frxTabDRUCKDATUM", dateText(letter.printDate)},
        {"sZahlziel", dateText(letter.target)},
        {"frxTabZAHLZIEL", dateText(letter.target)},
        {"sJAHR", year},
        {"sMNR", mnr},
        {"sParzelle", plots},
        {"sFussText", footText},
        {"sZZText", paymentText},
        {"sVENR", sender.regNr},
        // The transfer form.
        {"sBeguenstigter", sender.name},
        {"sZahlungsempf_B", sender.name},
        {"sIBAN_B", NormalizeIBAN(sender.iban)},
        {"sKontoinhaber", memberName},
        {"sKontoinhaber_B", memberName},
        {"sIBAN2", member.text("IBAN")},
        {"sDatum_B", QString()},
        {"sVZweck_B", letter.renr},
        {"sREFNR", QStringLiteral("RENR: ") + letter.renr},
        {"sVZWECK", QStringLiteral("RENR: ") + letter.renr},
        {"sBetrag", total},
        {"sBetrag_B", total},
    };
    for (const auto& [name, value] : memos)
        m_reports.SetMemoText(QString::fromLatin1(name), value);

    // Money() is a placeholder; placeInvoiceCode sets the amount from the sums.
    placeInvoiceCode(letter, header.text("ZA"), invoiceSums(header),
                     {sender.name, sender.iban, sender.bic, Money(),
                      clubInvoiceRemittance(letter.renr, plots, m_letterSettings.giroSuffix)});
    return finish(letter);
}

InvoicePrintResult InvoicePrinter::printFederationInvoice(qint64 idRe, QString& formName)
{
    if (idRe <= 0)
        return InvoicePrintResult::Skipped;
    if (formName.trimmed().isEmpty()) {
        const std::optional<QString> chosen = chooseForm(0, StandardFederationInvoice);
        if (!chosen)
            return InvoicePrintResult::Stop;
        formName = *chosen;
    }
    formName = formName.trimmed().toUpper();

    // VNR, RVN_ZEILE1 and V_NAME come from the club and steer the sVNR and V_NAME memos below.
    const Row header = readRow(m_db, QStringLiteral("select K.*, V.VNR, V.RVN_ZEILE1, V.NAME as V_NAME from T_VB_REKOPF K "
                                                    "left join T_VEREINE V on V.ID_VE = K.ID_VE where K.ID_RE = ?"),
                               {idRe});
    if (!header.found) {
        note({}, QStringLiteral("Die Rechnung %1 gibt es nicht mehr.").arg(idRe));
        return InvoicePrintResult::Skipped;
    }
    Letter letter;
    letter.level = InvoiceLevel::Club;
    letter.idRe = idRe;
    letter.renr = header.text("RENR");
    const int idVe = header["ID_VE"].toInt();

    // The federation's form and sender are read with id 0, while the board is read by the club's
    // id.
    const LetterForm form = readLetterForm(m_db, InvoiceLevel::Club, 0, formName, InvoiceFormType);
    if (!form.found)
        note(letter.renr, QStringLiteral("Formulardaten fehlen"));
    const QString formfile = form.formFile.isEmpty() ? StandardFederationInvoice : form.formFile;
    const LetterSender sender = readLetterSender(m_db, InvoiceLevel::Club, 0);
    if (!sender.found)
        note(letter.renr, QStringLiteral("Verbandsdaten fehlen"));
    const SenderBlock block = senderBlock(form, sender, false, letterhead, false, m_letterSettings.zusatzAbs);
    const BoardLines board = Get_VorstandZeilen(m_db, InvoiceLevel::Club, idVe);

    bool cancelled = false;
    letter.printDate = printDateFor(header["DRUCKDATUM"].toDate(), cancelled);
    if (cancelled)
        return InvoicePrintResult::Stop;
    letter.target = invoicePaymentTarget(letter.printDate, form.days, form.fixedDate, header["ZAHLZIEL"].toDate());

    const Row payer = readRow(m_db, QStringLiteral("select BIC, IBAN, MANDATS_REF, VNR, VEREIN, NAME, STRASSE, PLZ, ORT "
                                                   "from T_VEREINE where ID_VE = ?"),
                              {idVe});
    const auto placeholders = [&](const QString& text) {
        return m_reports.Fill_Platzhalter(text, payer.text("BIC"), payer.text("IBAN"), sender.creditorId,
                                          DebitMandateReference(payer.text("MANDATS_REF"), payer.text("VNR")), {},
                                          letter.target);
    };
    const QString paymentText = placeholders(invoicePaymentText(header.text("ZA"), form.lstext, form.zztext, form.fixedDate));
    const QString footText = placeholders(form.fusstext);
    const QString year = header.text("ABR_JAHR").isEmpty() ? QString::number(letter.printDate.year()) : header.text("ABR_JAHR");

    TADBs& temp = m_reports.tempTables();
    // Declared before the tables are filled, so every return below closes them, including the load
    // failure and any thrown Error.
    DataTablesClosed closed{temp};
    // The club's land parcels, for the parcel list of a merged lease row.
    temp.CreateIBSQLResult(m_db, QStringLiteral("TEMPFL"),
        QStringLiteral("select F.FLURSTUECK, F.TEILSTUECK, F.KLASSE, F.FLAECHE, F.EPACHT, VP.VPNR, VP.NAME "
                       "from T_FLURST F left join T_VERPACHT VP on VP.ID_VP = F.ID_VP where F.ID_VE = ? order by VP.NAME"),
        {idVe});
    temp.ATAB2().setTableName(QStringLiteral("TEMPFL"));
    temp.CreateIBSQLResult(m_db, QStringLiteral("TEMP"),
        QStringLiteral("select K.*, P.* from T_VB_REKOPF K left join T_VB_REPOS P on P.ID_RE = K.ID_RE where K.ID_RE = ? "
                       "order by P.POS"),
        {idRe});
    letter.name = header.text("NAME");
    letter.vorname = header.text("VORNAME");
    if (letter.name.isEmpty() && letter.vorname.isEmpty() && payer.found) {
        // There is no where clause: every row of TEMP takes the club's address when the header
        // names nobody.
        temp.ExecuteAbsSQL(QStringLiteral("update TEMP set NAME = ?, STRASSE = ?, ORT = ?, PLZ = ?"),
                           {payer.text("NAME"), payer.text("STRASSE"), payer.text("ORT"), payer.text("PLZ")});
        letter.name = payer.text("NAME");
    }
    temp.ATAB().setTableName(QStringLiteral("TEMP"));

    // Federation invoices always load through Load_Report, also for a form's own file.
    if (!m_reports.Load_Report(m_reports.frxReport(), formfile)) {
        note(letter.renr, QStringLiteral("Report %1 unbekannt").arg(formfile));
        return InvoicePrintResult::Skipped;
    }
    m_reports.formfile = formfile;

    // Lease rows are merged only when the setting asks for it; otherwise an empty LeaseMerge still
    // goes to showLeaseBands.
    const LeaseMerge lease = m_letterSettings.leaseList ? mergeLeasePositions(temp) : LeaseMerge();
    showLeaseBands(m_reports, lease);

    setSenderObjects(m_reports, form, sender, block, board, letterhead);
    const std::pair<const char*, QString> memos[] = {
        {"sDruckdatum", dateText(letter.printDate)},
        {"sZahlziel", dateText(letter.target)},
        {"sJAHR", year},
        {"sFussText", footText},
        {"sZZText", paymentText},
        {"sVNR", header.text("VNR")},
    };
    for (const auto& [name, value] : memos)
        m_reports.SetMemoText(QString::fromLatin1(name), value);
    // The club's name goes on its own memo only when RVN_ZEILE1 is "J" and the name is set.
    if (header.text("RVN_ZEILE1") == QLatin1String("J") && !header.text("V_NAME").isEmpty())
        m_reports.SetMemoText(QStringLiteral("V_NAME"), header.text("V_NAME"));

    placeInvoiceCode(letter, header.text("ZA"), invoiceSums(header),
                     {sender.name, sender.iban, sender.bic, Money(),
                      federationInvoiceRemittance(letter.renr, m_letterSettings.giroSuffix)});
    return finish(letter);
}

void InvoicePrinter::placeInvoiceCode(Letter& letter, const QString& paymentKind, const InvoiceSums& sums,
                                      GiroCodeInput code)
{
    // A direct debit collects the amount: the code would invite a second payment by transfer.
    letter.debitWithoutCode = m_letterSettings.giroCode && collectedByDebit(paymentKind);
    code.amount = invoiceCodeAmount(sums);
    // The code is placed only when codes are on and the invoice is not paid by debit; any
    // non-empty text returned is noted against the invoice.
    const QString noCode = placeGiroCode(m_reports, m_letterSettings.giroCode && !letter.debitWithoutCode,
                                         m_letterSettings.giroScale, GiroCodePayload(code));
    if (!noCode.isEmpty())
        note(letter.renr, noCode);
}

InvoicePrintResult InvoicePrinter::finish(Letter& letter)
{
    reports::Report& report = m_reports.frxReport();
    // Preview collects the batch into one set of pages; other outputs prepare each letter afresh.
    const bool collect = m_output == LetterOutput::Preview;
    const bool fresh = !collect || m_reports.PrepareNew;
    // These are the pages present before this letter, to cut the preview back to if the write-back
    // fails, and 0 when preparation starts fresh. For example, with 4 pages collected and 2 added
    // by this letter, a failure resizes to 4.
    const int pagesBefore = fresh ? 0 : report.preparedPages().pageCount();
    // A collected batch of three or more shares one PDF name; otherwise each letter is named after
    // its number and recipient.
    m_reports.PDF_Name = collect && m_reports.Sammeldruck ? QStringLiteral("Sammelreport")
                                                          : invoicePdfName(letter.renr, letter.name, letter.vorname);
    report.setVariable(QStringLiteral("Page"), 1);
    // Member letters hand over their in-memory rows; federation letters prepare from the temporary
    // tables.
    const bool prepared = letter.rows ? m_reports.PrepareReport(std::move(*letter.rows), fresh) : m_reports.PrepareReport(fresh);
    if (!prepared)
        return InvoicePrintResult::Skipped; // the engine's message was shown; nothing was added
    if (duplex)
        m_reports.Prepare_Duplex();

    QString file, error;
    if (!deliverLetter(m_reports, m_output, m_firstPrint, invoicePdfName(letter.renr, letter.name, letter.vorname), file,
                       error)) {
        if (m_output == LetterOutput::Print)
            return InvoicePrintResult::Stop; // the printer dialog was cancelled: nothing was printed
        note(letter.renr, error);
        return InvoicePrintResult::Skipped;
    }

    // The invoice carries what was printed: its date, its target and the state open. A draft
    // becomes open; a paid, cancelled or reset invoice keeps its state on a reprint.
    try {
        writeBack(letter);
    } catch (const Error& e) {
        // The failed statement left the transaction and the invoices before in it as they were.
        note(letter.renr, QStringLiteral("Druckdatum kann nicht gesetzt werden: ") + e.message());
        // Only this letter's pages are dropped; earlier letters in the preview stay.
        if (collect)
            report.preparedPages().pages.resize(size_t(pagesBefore));
        if (!file.isEmpty())
            QFile::remove(file);
        return InvoicePrintResult::Skipped;
    }
    // After the first collected letter, later ones append instead of starting anew.
    if (collect)
        m_reports.PrepareNew = false;
    if (!file.isEmpty())
        m_files << file;
    ++m_printed;
    if (letter.debitWithoutCode)
        ++m_debitWithoutCode;
    // -1 marks output that is not a preview, which a failed group commit reads as nothing to cut.
    m_pending.push_back({letter.renr, file, collect ? pagesBefore : -1, letter.debitWithoutCode});
    // While grouping is on and the open transaction is younger than m_groupMaxAge, the write-back
    // stays pending. Otherwise the group commits now, and a failed commit undoes the whole group
    // and reports this letter as Skipped.
    if (m_grouped && !m_writeBackAge.hasExpired(m_groupMaxAge.count()))
        return InvoicePrintResult::Printed;
    return commitWriteBack() ? InvoicePrintResult::Printed : InvoicePrintResult::Skipped;
}

void InvoicePrinter::writeBack(const Letter& letter)
{
    if (!m_writeBack) {
        // The group's transaction opens with its first write-back, and its age is counted from
        // then.
        m_writeBack.emplace(m_db);
        m_writeBackAge.start();
    }
    std::unique_ptr<db::Statement> owned;
    // The header table is chosen by the letter's level, so one statement text serves both levels.
    db::statementIn(*m_writeBack,
        QStringLiteral("update %1 set DRUCKDATUM = ?, ZAHLZIEL = ?, "
                       "STATUS = case when STATUS is null or STATUS in ('E', '') then 'O' else STATUS end "
                       "where ID_RE = ?").arg(invoiceTables(letter.level).header), owned)
        .execute({letter.printDate, letter.target, letter.idRe});
}

bool InvoicePrinter::commitWriteBack()
{
    // Nothing pending counts as success.
    if (!m_writeBack)
        return true;
    std::vector<Pending> pending;
    // Taken out first, so the list is empty whether the commit succeeds or not.
    pending.swap(m_pending);
    try {
        m_writeBack->commit();
        m_writeBack.reset();
        return true;
    } catch (const Error& e) {
        m_writeBack.reset(); // rolled back
        // Nothing of the group was written: its invoices leave the preview and their files go.
        for (const Pending& p : pending) {
            note(p.renr, QStringLiteral("Druckdatum kann nicht gesetzt werden: ") + e.message());
            if (!p.file.isEmpty()) {
                QFile::remove(p.file);
                m_files.removeOne(p.file);
            }
            --m_printed;
            if (p.debitWithoutCode)
                --m_debitWithoutCode;
        }
        // The group's first preview letter holds the page count from before the group, so cutting
        // to it removes every page the group added. PrepareNew turns back on when that count was
        // 0, so the next letter starts a fresh preview.
        if (!pending.empty() && pending.front().pagesBefore >= 0) {
            m_reports.frxReport().preparedPages().pages.resize(size_t(pending.front().pagesBefore));
            m_reports.PrepareNew = pending.front().pagesBefore == 0;
        }
        return false;
    }
}

} // namespace qel
