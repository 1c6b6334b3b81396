/*
 * Prints reminder letters for the club level (to members) and the federation level (to clubs) from
 * rows already placed in the report's TEMP table. startRun sets the output kind and the PDF folder
 * and resets the run's first-print flag and used file names. Each Print_ call goes through
 * guarded, which runs the level's printer, closes the TEMP dataset on success or on an Error, and
 * turns an Error into a note. Both printers read TEMP by RENR, pick the form (asking when no name
 * is given), work out the payment target and sums, fill the report's memo fields through
 * fillLetter and hand the letter to output. Problems that still allow a letter are collected in
 * m_notes instead of stopping the run.
 */
#include "billing/ReminderPrint.h"

#include "billing/GiroCodePayload.h"
#include "billing/InvoiceDefaults.h"
#include "billing/InvoiceLetterRules.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ReportFormat.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

const QString StandardClubReminder = QStringLiteral("VE_MAHNUNG");
const QString StandardFederationReminder = QStringLiteral("VB_MAHNUNG");

QString amountText(Money amount)
{
    return reports::formatReportValue(amount, QStringLiteral(",0.00"));
}

QString dateText(const QDate& date)
{
    // An invalid date gives an empty text, so a memo field such as sZZiel shows nothing.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A field of a TEMP row by name; empty when TEMP has no such column.
QString field(const RecordData& data, size_t row, const char* name)
{
    // The first column whose name matches, ignoring case, supplies the trimmed text.
    for (size_t i = 0; i < data.fields.size(); ++i)
        if (data.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return data.rows[row][i].toString().trimmed();
    return {};
}

// Adds the named column over every row. When the column is missing, the sum stays a
// default-constructed Money.
Money sumOf(const RecordData& data, const char* name)
{
    Money sum;
    for (size_t i = 0; i < data.fields.size(); ++i)
        if (data.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            for (const VarArray& row : data.rows)
                sum += row[i].toMoney();
    return sum;
}

// The latest due date (ZAHLZIEL) of the reminded invoices; none when no row has one.
QDate latestDueDate(const RecordData& data)
{
    // Example: rows due 10.03.2024, 15.04.2024 and one without a date give 15.04.2024.
    QDate latest;
    for (size_t i = 0; i < data.fields.size(); ++i)
        if (data.fields[i].name.compare(QLatin1String("ZAHLZIEL"), Qt::CaseInsensitive) == 0)
            for (const VarArray& row : data.rows) {
                const QDate due = row[i].toDate();
                if (due.isValid() && (!latest.isValid() || due > latest))
                    latest = due;
            }
    return latest;
}

} // namespace

// The amounts of a reminder: the open invoices, what is unpaid of the fees of both levels, and
// the total that the invoices hold open.
struct ReminderPrinter::Sums {
    Money open, fee1, fee2;
    explicit Sums(const RecordData& rows)
        : open(sumOf(rows, "OSUMME")), fee1(sumOf(rows, "MAHN1GEB")), fee2(sumOf(rows, "MAHN2GEB"))
    {
    }
    // Example: open 120.00, fee1 5.00 and fee2 7.50 give 132.50. This total is the sMaSumme text
    // and the giro code's amount.
    Money total() const { return open + fee1 + fee2; }
};

ReminderPrinter::ReminderPrinter(TQELR& reports, db::Database& database, TStorage& settings, LetterQuestions questions)
    : m_reports(reports), m_db(database), m_letterSettings(readLetterSettings(settings)), m_questions(std::move(questions))
{
}

void ReminderPrinter::startRun(LetterOutput output, const QString& pdfFolder)
{
    m_output = output;
    m_reports.PDF_Path = pdfFolder;
    m_reports.ShowPrintdialog = true;
    // The first letter of each run starts a new prepared report, and file names are checked
    // against this run only.
    m_firstPrint = true;
    m_pdfNames.clear();
}

bool ReminderPrinter::Print_VE_MahnListe(int level, const QDate& date, const QString& formName, int idVe)
{
    return guarded([&] { return printClubReminder(level, date, formName, idVe); });
}

bool ReminderPrinter::Print_VB_MahnListe(int level, const QDate& date, const QString& formName)
{
    return guarded([&] { return printFederationReminder(level, date, formName); });
}

// Only Error is caught; any other exception leaves this function without the TEMP dataset being
// closed here.
bool ReminderPrinter::guarded(const std::function<bool()>& print)
{
    TADBs& temp = m_reports.tempTables();
    try {
        const bool done = print();
        temp.ATAB().close();
        return done;
    } catch (const Error& e) {
        temp.ATAB().close();
        m_notes << QStringLiteral("Mahnung nicht gedruckt: ") + e.message();
        return false;
    }
}

bool ReminderPrinter::printClubReminder(int level, const QDate& date, QString formName, int idVe)
{
    const QString levelText = reminderLevelText(level);
    TADBs& temp = m_reports.tempTables();
    // Ordered by RENR, so row 0 holds the lowest invoice number, which stands for the whole
    // reminder.
    const RecordData rows = temp.readQuery(QStringLiteral("select * from TEMP order by RENR"));
    // An empty TEMP prints nothing and returns false without a note.
    if (rows.rows.empty())
        return false;
    const QString firstRenr = field(rows, 0, "RENR");
    // The member is taken from the first row; all rows are treated as one recipient's.
    const int idMg = field(rows, 0, "ID_MG").toInt();
    const QString mnr = GetMNR_Mitgl(m_db, idMg);
    const QString plots = GetGaertenText(m_db, idMg, m_letterSettings.areaInPlots,
                                         [&](const QString& message) { m_notes << message; });

    // With no form name the user is asked. Cancelling returns false before any report is loaded.
    if (formName.trimmed().isEmpty()) {
        const std::optional<QString> chosen = m_questions.chooseFormOr(idVe, QStringLiteral("M"), StandardClubReminder);
        if (!chosen)
            return false;
        formName = *chosen;
    }
    const LetterForm form = readLetterForm(m_db, InvoiceLevel::Member, idVe, formName.trimmed().toUpper(), levelText);
    // A form without a form file falls back to the standard club reminder report.
    const QString formfile = form.formFile.isEmpty() ? StandardClubReminder : form.formFile;
    QString paymentText;
    QDate target;
    // Without form data the letter is still printed, but with no payment text and an invalid
    // target, so sZZiel stays empty.
    if (!form.found) {
        m_notes << QStringLiteral("Mahnung %1: Formulardaten fehlen").arg(firstRenr);
    } else {
        paymentText = reminderPaymentText(form.zztext);
        target = reminderPaymentTarget(date, form.days, form.fixedDate, latestDueDate(rows));
    }
    const BoardLines board = Get_VorstandZeilen(m_db, InvoiceLevel::Member, idVe);
    const LetterSender sender = readLetterSender(m_db, InvoiceLevel::Member, idVe);
    // With idVe 0, missing club data adds no note.
    if (!sender.found && idVe != 0)
        m_notes << QStringLiteral("Mahnung %1: Vereinsdaten fehlen").arg(firstRenr);
    const SenderBlock block = senderBlock(form, sender, false, letterhead, false, m_letterSettings.zusatzAbs);
    const auto placeholders = [&](const QString& text) {
        return m_reports.Fill_Platzhalter(text, sender.bic, sender.iban, sender.creditorId, {}, plots, target);
    };

    // The recipient: the member's row, else what the reminded invoices carry.
    VarArray member;
    // The names array must list the same columns in the same order as this select, because
    // member[i] and names[i] are read together.
    const bool known = GetIBSQLResults(m_db, QStringLiteral("ANREDE,NAME,VORNAME,PLZ,STRASSE,ORT,P_ANREDE,P_NAME,P_VORNAME,"
                                                            "P_MITPACHT,VERHEIRATET"),
                                       QStringLiteral("select ANREDE, NAME, VORNAME, PLZ, STRASSE, ORT, P_ANREDE, P_NAME, "
                                                      "P_VORNAME, P_MITPACHT, VERHEIRATET from T_MITGL where ID_MG = ?"),
                                       member, {idMg});
    const char* const names[] = {"ANREDE", "NAME", "VORNAME", "PLZ", "STRASSE", "ORT", "P_ANREDE", "P_NAME", "P_VORNAME",
                                 "P_MITPACHT", "VERHEIRATET"};
    QStringList r;
    for (size_t i = 0; i < std::size(names); ++i)
        r << (known ? member[i].toString().trimmed() : field(rows, 0, names[i]));
    // The r indices follow the names array: 0 ANREDE, 1 NAME, 2 VORNAME, 6 to 10 the partner
    // fields.
    SalutationLines lines = salutationLines(Get_AnredeName(r[0], r[1], r[2], r[6], r[7], r[8], r[9], r[10]));
    // With no name from the salutation, "VORNAME NAME" is used.
    if (lines.name.isEmpty())
        lines.name = (r[2] + u' ' + r[1]).trimmed();
    // Every TEMP row gets the recipient's address before the report is loaded, so the report reads
    // the resolved values.
    temp.ExecuteAbsSQL(QStringLiteral("update TEMP set NAME = ?, ANREDE = ?, PLZ = ?, STRASSE = ?, ORT = ?"),
                       {lines.name, lines.salutation, r[3], r[4], r[5]});
    const Sums sums(rows);
    temp.ATAB().setTableName(QStringLiteral("TEMP"));

    // A report that cannot be loaded adds a note and returns false.
    if (!m_reports.Load_Report(m_reports.frxReport(), formfile)) {
        m_notes << QStringLiteral("Report %1 unbekannt").arg(formfile);
        return false;
    }
    setSenderObjects(m_reports, form, sender, block, board, letterhead);
    const QString what = QStringLiteral("Mahnung %1 (%2 %3)").arg(levelText, r[1], r[2]);
    // sJAHR comes from the last row, while sRENR comes from the first.
    fillLetter({{"sMNR", mnr},
                {"sParz", plots},
                {"sJAHR", field(rows, rows.rows.size() - 1, "ABR_JAHR")},
                {"sDatum", dateText(date)},
                {"sZZiel", dateText(target)},
                {"sRENR", firstRenr}},
               placeholders(form.fusstext), placeholders(paymentText), sums,
               {sender.name, sender.iban, sender.bic, sums.total(),
                clubReminderRemittance(levelText, firstRenr, r[1], r[2], m_letterSettings.giroSuffix)},
               what);
    // The member number tells apart PDF files of recipients with the same name.
    return output(reminderPdfName(levelText, r[1], r[2]), mnr, what);
}

bool ReminderPrinter::printFederationReminder(int level, const QDate& date, QString formName)
{
    const QString levelText = reminderLevelText(level);
    TADBs& temp = m_reports.tempTables();
    const RecordData rows = temp.readQuery(QStringLiteral("select * from TEMP order by RENR"));
    if (rows.rows.empty())
        return false;
    // The last row supplies the club's NAME, ID_VE, VORNAME and ABR_JAHR.
    const size_t last = rows.rows.size() - 1;
    const QString firstRenr = field(rows, 0, "RENR");

    if (formName.trimmed().isEmpty()) {
        const std::optional<QString> chosen = m_questions.chooseFormOr(0, QStringLiteral("M"), StandardFederationReminder);
        if (!chosen)
            return false;
        formName = *chosen;
    }
    const LetterForm form = readLetterForm(m_db, InvoiceLevel::Club, 0, formName.trimmed().toUpper(), levelText);
    const QString formfile = form.formFile.isEmpty() ? StandardFederationReminder : form.formFile;
    QString paymentText;
    QDate target;
    if (!form.found) {
        m_notes << QStringLiteral("Mahnung %1: Formulardaten fehlen").arg(firstRenr);
    } else {
        paymentText = reminderPaymentText(form.zztext);
        target = reminderPaymentTarget(date, form.days, form.fixedDate, latestDueDate(rows));
    }
    const LetterSender sender = readLetterSender(m_db, InvoiceLevel::Club, 0);
    if (!sender.found)
        m_notes << QStringLiteral("Mahnung %1: Verbandsdaten fehlen").arg(firstRenr);
    // On letterhead paper the one-line sender above the address stays.
    const SenderBlock block = senderBlock(form, sender, false, letterhead, true, m_letterSettings.zusatzAbs);
    const auto placeholders = [&](const QString& text) {
        return m_reports.Fill_Platzhalter(text, sender.bic, sender.iban, sender.creditorId, {}, {}, target);
    };
    const Sums sums(rows);
    temp.ATAB().setTableName(QStringLiteral("TEMP"));

    if (!m_reports.Load_Report(m_reports.frxReport(), formfile)) {
        m_notes << QStringLiteral("Report %1 unbekannt").arg(formfile);
        return false;
    }
    setSenderObjects(m_reports, form, sender, block, BoardLines(), letterhead);
    const QString name = field(rows, last, "NAME");
    // The club number is looked up through the ID_VE of the last TEMP row.
    const QString vnr = GetIBSQLResult(m_db, QStringLiteral("VNR"), QStringLiteral("select VNR from T_VEREINE where ID_VE = ?"),
                                       {field(rows, last, "ID_VE").toInt()})
                            .toString()
                            .trimmed();
    const QString what = QStringLiteral("Mahnung %1 (%2)").arg(levelText, name);
    fillLetter({{"sVNR", vnr},
                {"sJAHR", field(rows, last, "ABR_JAHR")},
                {"sDatum", dateText(date)},
                {"sZZiel", dateText(target)},
                {"sRENR", firstRenr}},
               placeholders(form.fusstext), placeholders(paymentText), sums,
               {sender.name, sender.iban, sender.bic, sums.total(),
                federationReminderRemittance(levelText, firstRenr, name, m_letterSettings.giroSuffix)},
               what);
    // The club number tells apart PDF files of clubs with the same name.
    return output(reminderPdfName(levelText, name, field(rows, last, "VORNAME")), vnr, what);
}

void ReminderPrinter::fillLetter(const std::vector<std::pair<const char*, QString>>& memos, const QString& footer,
                                 const QString& paymentText, const Sums& sums, const GiroCodeInput& code,
                                 const QString& what)
{
    // The level's own memo fields are set first, then the fields both levels share.
    for (const auto& [name, value] : memos)
        m_reports.SetMemoText(QString::fromLatin1(name), value);
    const std::pair<const char*, QString> shared[] = {
        {"sFussText", footer},
        {"sZZText", paymentText},
        {"sMahngeb1", amountText(sums.fee1)},
        {"sMahngeb2", amountText(sums.fee2)},
        {"sMaSumme", amountText(sums.total())},
    };
    for (const auto& [name, value] : shared)
        m_reports.SetMemoText(QString::fromLatin1(name), value);
    // A non-empty return is the reason no giro code was placed; it becomes a note with the
    // letter's description.
    const QString noCode =
        placeGiroCode(m_reports, m_letterSettings.giroCode, m_letterSettings.giroScale, GiroCodePayload(code));
    if (!noCode.isEmpty())
        m_notes << what + QStringLiteral(": ") + noCode;
}

bool ReminderPrinter::output(const QString& plainName, const QString& distinction, const QString& what)
{
    // Two recipients of the same name in one run: the second file must not replace the first.
    const QString pdfName = unusedPdfName(plainName, distinction, m_pdfNames);
    // The name is recorded only once a letter was actually produced, so a failed letter leaves it
    // free.
    const auto made = [&] {
        m_pdfNames.insert(pdfName);
        return true;
    };
    m_reports.PDF_Name = pdfName;
    // Page numbering restarts at 1 for each letter.
    m_reports.frxReport().setVariable(QStringLiteral("Page"), 1);
    // In collect mode, unless the output is files, letters go into one prepared report. Only the
    // run's first letter passes true to PrepareReport.
    if (collect && m_output != LetterOutput::File) {
        const bool first = m_firstPrint;
        if (!m_reports.PrepareReport(first))
            return false;
        m_firstPrint = false;
        return made();
    }
    // Otherwise each letter is prepared on its own.
    if (!m_reports.PrepareReport(true))
        return false;
    if (m_output == LetterOutput::Preview) {
        m_reports.ShowPreparedReport(); // one preview per recipient
        return made();
    }
    QString file, error;
    if (!deliverLetter(m_reports, m_output, m_firstPrint, pdfName, file, error)) {
        // A failure with an empty error adds no note.
        if (!error.isEmpty())
            m_notes << what + QStringLiteral(": ") + error;
        return false;
    }
    // Written files are gathered in m_files for the caller.
    if (!file.isEmpty())
        m_files << file;
    return made();
}

} // namespace qel
