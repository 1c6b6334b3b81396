/*
 * Mails invoices of either level one by one and fills the placeholders of their text.
 * SubstituteMailtext fills a text with the values that readMailTextValues reads from the invoice
 * header and the salutation table. The default subject and text, and the '#' line-break
 * conversion, serve the stored setting. InvoiceMailRun needs start() first to recreate TEMPRE and
 * empty its lists, then send() for each invoice, then finish() with the whole list. m_reached is
 * the state that ties send() and finish() together, so each invoice gets exactly one protocol
 * line.
 */
#include "billing/InvoiceMailing.h"

#include "billing/InvoiceLetterRules.h"
#include "billing/LetterParts.h"
#include "foundation/app/MailService.h"
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ReportFileNames.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

namespace qel {

namespace {

// Only the first occurrence is replaced; a text without the placeholder stays unchanged.
void replaceFirst(QString& text, const QString& placeholder, const QString& value)
{
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
}

// A salutation of one man ("Herr", "Herr Dr.", "Gartenfreund"), which the greeting's adjective
// follows; a couple ("Herr und Frau"), a woman, a family or a firm keep "geehrte".
bool addressesOneMan(const QString& salutation)
{
    // A couple such as "Herr und Frau" starts with "Herr" but is excluded here first.
    if (salutation.contains(QStringLiteral(" und ")))
        return false;
    // The first word skips empty sections, so "Herr Dr." and "  Herr" both yield "Herr";
    // "Gartenfreund" and "Gfrd." count only as the whole salutation.
    const QString first = salutation.section(u' ', 0, 0, QString::SectionSkipEmpty);
    return first == QLatin1String("Herr") || first == QLatin1String("Herrn") || salutation == QLatin1String("Gartenfreund")
        || salutation == QLatin1String("Gfrd.");
}

// What a run reads of one invoice.
struct MailInvoice {
    QString renr;
    QString name, vorname;   // as the invoice print names its file
    QString shownName;       // "NAME, VORNAME" of the header
    QString headerName, headerVorname;
    QString address;
};

// Throws Error when no header row exists; at club level N2 and V2 are the header's own names.
MailInvoice readMailInvoice(db::Database& database, InvoiceLevel level, qint64 idRe)
{
    const bool member = level == InvoiceLevel::Member;
    const QString sql = member
        ? QStringLiteral("select K.RENR, K.NAME, K.VORNAME, M.NAME as N2, M.VORNAME as V2, M.EMAIL, M.ID_MG as ID from T_VE_REKOPF K "
                         "left join T_MITGL M on M.ID_MG = K.ID_MG where K.ID_RE = ?")
        : QStringLiteral("select K.RENR, K.NAME, K.VORNAME, K.NAME as N2, K.VORNAME as V2, V.REMAIL as EMAIL, V.ID_VE as ID from T_VB_REKOPF K "
                         "left join T_VEREINE V on V.ID_VE = K.ID_VE where K.ID_RE = ?");
    VarArray row;
    if (!GetIBSQLResults(database, QStringLiteral("RENR,NAME,VORNAME,N2,V2,EMAIL,ID"), sql, row, {idRe}))
        throw Error(QStringLiteral("Die Rechnung %1 gibt es nicht mehr.").arg(idRe));
    MailInvoice invoice;
    invoice.renr = row[0].toString().trimmed();
    invoice.headerName = row[1].toString().trimmed();
    invoice.headerVorname = row[2].toString().trimmed();
    // An empty ID means the join found no member or club; the file names then fall back to the
    // header's names, while shownName always uses them.
    const bool known = !row[6].isEmpty();
    invoice.name = known ? row[3].toString().trimmed() : invoice.headerName;
    invoice.vorname = known ? row[4].toString().trimmed() : invoice.headerVorname;
    invoice.shownName = invoice.headerName + QStringLiteral(", ") + invoice.headerVorname;
    invoice.address = row[5].toString().trimmed();
    return invoice;
}

} // namespace

QString SubstituteMailtext(const QString& text, const MailTextValues& values)
{
    const QString placeholder = QStringLiteral("[ANREDE]");
    const QString salutation = values.salutation.trimmed();
    QString result = text;
    // Without a salutation the greeting names no one: "Sehr geehrte [ANREDE] [NAME]," reads
    // "Sehr geehrte Damen und Herren,"; the name placeholders right after it go with it.
    if (salutation.isEmpty()) {
        // Example: with an empty salutation, "Sehr geehrte [ANREDE] [VORNAME] [NAME]," loses "
        // [VORNAME] [NAME]" and later reads "Sehr geehrte Damen und Herren,". Only the first
        // [ANREDE] is looked at, and at most one tail is removed.
        const qsizetype at = result.indexOf(placeholder);
        for (const QString& names : {QStringLiteral(" [VORNAME] [NAME]"), QStringLiteral(" [NAME]")})
            if (at >= 0 && QStringView(result).mid(at + placeholder.size()).startsWith(names)) {
                result.remove(at + placeholder.size(), names.size());
                break;
            }
    }
    replaceFirst(result, QStringLiteral("[NAME]"), values.name);
    replaceFirst(result, QStringLiteral("[VORNAME]"), values.vorname);
    replaceFirst(result, QStringLiteral("[JAHR]"), values.year);
    replaceFirst(result, QStringLiteral("[ZZIEL]"), values.dueDate);
    replaceFirst(result, QStringLiteral("[SUMME]"), values.total);
    // Looked up again because the earlier replacements may have moved the placeholder.
    const qsizetype at = result.indexOf(placeholder);
    if (at >= 0) {
        result.replace(at, placeholder.size(), salutation.isEmpty() ? QStringLiteral("Damen und Herren") : salutation);
        // The greeting agrees with the salutation: "Sehr geehrter Herr", but "Sehr geehrte Frau",
        // "Sehr geehrte Familie", "Sehr geehrte Damen und Herren".
        static const QRegularExpression adjective(QStringLiteral("geehrte(\\s+)$"));
        // The match needs "geehrte" followed only by whitespace up to the placeholder. The 'r'
        // goes in at the start of that whitespace: "Sehr geehrte Herr" becomes "Sehr geehrter
        // Herr". An empty salutation is not one man, so "Damen und Herren" keeps "geehrte".
        const QRegularExpressionMatch before = adjective.match(result.left(at));
        if (addressesOneMan(salutation) && before.hasMatch())
            result.insert(before.capturedStart(1), u'r');
    }
    replaceFirst(result, QStringLiteral("[BANREDE]"), values.letterSalutation);
    return result;
}

MailTextValues readMailTextValues(db::Database& database, InvoiceLevel level, qint64 idRe)
{
    const QString header = invoiceTables(level).header;
    VarArray row;
    MailTextValues values;
    // When the invoice is gone, the values stay empty, so every placeholder becomes empty except
    // [ANREDE], which becomes "Damen und Herren".
    if (!GetIBSQLResults(database, QStringLiteral("NAME,VORNAME,ABR_JAHR,ZAHLZIEL,SUMME,ANREDE,BANREDE"),
                         QStringLiteral("select K.NAME, K.VORNAME, K.ABR_JAHR, K.ZAHLZIEL, K.SUMME, K.ANREDE, A.BANREDE from ")
                             + header + QStringLiteral(" K left join T_ANREDEN A on A.ANREDE = K.ANREDE where K.ID_RE = ?"),
                         row, {idRe}))
        return values;
    values.name = row[0].toString().trimmed();
    values.vorname = row[1].toString().trimmed();
    values.year = row[2].toString().trimmed();
    const QDate due = row[3].toDate();
    // A null or invalid due date gives an empty [ZZIEL].
    values.dueDate = due.isValid() ? due.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    values.total = row[4].toMoney().toDisplayString(2);
    values.salutation = row[5].toString().trimmed();
    values.letterSalutation = row[6].toString().trimmed();
    return values;
}

QString defaultMailSubject(int year, const QString& senderName)
{
    // Example: year 2024 with a blank sender gives just "Rechnung 2024"; the sender name is
    // trimmed before it is appended.
    const QString subject = QStringLiteral("Rechnung ") + QString::number(year);
    return senderName.trimmed().isEmpty() ? subject : subject + QStringLiteral(" - ") + senderName.trimmed();
}

QString mailSenderName(db::Database& database, InvoiceLevel level, qint64 idRe)
{
    return readLetterSender(database, level, senderOfInvoice(database, level, idRe).idVe).name;
}

QString defaultMailText(int year)
{
    return QStringLiteral("Sehr geehrte Damen und Herren,\r\n\r\nIm Anhang erhalten Sie die Rechnung für ")
           + QString::number(year) + QStringLiteral("\r\n");
}

QString mailTextFromSetting(const QString& stored)
{
    // Each '#' of the stored text becomes a CRLF; mailTextForSetting turns both CRLF and a lone LF
    // back into '#'.
    return QString(stored).replace(u'#', QStringLiteral("\r\n"));
}

QString mailTextForSetting(const QString& text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("#")).replace(u'\n', u'#');
}

InvoiceMailRun::InvoiceMailRun(db::Database& database, TADBs& tempTables, MailService& mail, InvoiceLevel level,
                               QString pdfFolder)
    : m_db(database), m_temp(tempTables), m_mail(mail), m_level(level), m_folder(std::move(pdfFolder))
{
}

void InvoiceMailRun::start()
{
    FieldDef renr{QStringLiteral("RENR"), Value::Type::Text, 60};
    FieldDef name{QStringLiteral("NAME"), Value::Type::Text, 60};
    FieldDef email{QStringLiteral("EMAIL"), Value::Type::Text, 60};
    // The table is dropped first, so a repeated run starts with an empty recipients table.
    if (m_temp.tableExists(QStringLiteral("TEMPRE")))
        m_temp.dropTable(QStringLiteral("TEMPRE"));
    m_temp.createTable(QStringLiteral("TEMPRE"), {renr, name, email});
    m_protocol.clear();
    m_sent.clear();
    m_reached.clear();
}

bool InvoiceMailRun::send(qint64 idRe)
{
    // Throws Error before anything is recorded when the invoice no longer exists.
    const MailInvoice invoice = readMailInvoice(m_db, m_level, idRe);
    // The row and the reached mark come before any check, so invoices without an address or file
    // still appear in TEMPRE, and finish() skips them.
    m_temp.insertRows(QStringLiteral("TEMPRE"), {{Value(invoice.renr), Value(invoice.shownName), Value(invoice.address)}});
    m_reached << idRe;
    if (invoice.address.isEmpty()) {
        m_protocol << invoice.headerName + u',' + invoice.headerVorname + QStringLiteral(": keine Mail-Adresse bekannt");
        return false;
    }
    // The file name comes from the recipient's names (the member's own when known), placed in the
    // run's folder.
    const QString file = reports::safeFilePath(m_folder, invoicePdfName(invoice.renr, invoice.name, invoice.vorname));
    if (!QFileInfo(file).isFile()) {
        m_protocol << QStringLiteral("Fehler! Datei fehlt: ") + file;
        return false;
    }
    MailRequest mail;
    mail.to = invoice.address;
    mail.subject = subject;
    mail.body = SubstituteMailtext(text, readMailTextValues(m_db, m_level, idRe));
    mail.attachments << file;
    // Extra files are trimmed; empty entries and paths that are not existing files are skipped
    // without a protocol line.
    for (const QString& extra : extraFiles)
        if (!extra.trimmed().isEmpty() && QFileInfo(extra.trimmed()).isFile())
            mail.attachments << extra.trimmed();
    const QString notSent = QStringLiteral("Rechnung ") + file + QStringLiteral(" wurde nicht verschickt: ");
    try {
        m_mail.send(mail);
    } catch (const MailRecipientError& e) {
        // This recipient alone: the next invoice goes out all the same.
        m_protocol << notSent + e.message();
        return false;
    } catch (const Error& e) {
        m_protocol << notSent + e.message();
        throw;
    }
    m_protocol << QStringLiteral("Rechnung ") + file + QStringLiteral("  wurde an ") + invoice.address
                      + QStringLiteral(" verschickt!");
    // Only a successful send lands in m_sent, so sentCount() ignores every skipped invoice.
    m_sent << idRe;
    return true;
}

void InvoiceMailRun::finish(const QList<qint64>& idRes, const QString& reason)
{
    // Invoices that send() handled already are skipped, and each one handled here is added to
    // m_reached, so a second call writes no duplicate lines.
    for (qint64 idRe : idRes) {
        if (m_reached.contains(idRe))
            continue;
        QString invoice = QStringLiteral("Rechnung");
        try {
            const MailInvoice read = readMailInvoice(m_db, m_level, idRe);
            invoice += u' ' + read.renr + QStringLiteral(" (") + read.shownName + u')';
        } catch (const Error&) {
            // When the invoice cannot be read, the line names its ID instead of RENR and name.
            invoice += QStringLiteral(" mit der ID %1").arg(idRe); // gone meanwhile
        }
        m_protocol << invoice + QStringLiteral(" wurde nicht verschickt: ") + reason;
        m_reached << idRe;
    }
}

} // namespace qel
