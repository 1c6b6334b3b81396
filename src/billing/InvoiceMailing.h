#pragma once

#include "billing/InvoiceLevel.h"

#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Database; }
class MailService;
class TADBs;

// What the placeholders of the invoice mail stand for, of one invoice.
struct MailTextValues {
    QString name, vorname;
    QString year;             // ABR_JAHR
    QString dueDate;          // ZAHLZIEL, "dd.MM.yyyy"
    QString total;            // SUMME, "1.234,50"
    QString salutation;       // ANREDE
    QString letterSalutation; // BANREDE of the salutation table
};

// Replaces "[NAME]", "[VORNAME]", "[JAHR]", "[ZZIEL]", "[SUMME]", "[ANREDE]" and "[BANREDE]",
// each at its first place only, in that order. The greeting before "[ANREDE]" agrees with the
// salutation: "Sehr geehrte [ANREDE] [NAME]," reads "Sehr geehrter Herr Meier,", "Sehr geehrte
// Frau Meier,", "Sehr geehrte Familie Meier," and, without a salutation, "Sehr geehrte Damen und
// Herren," (the name placeholders right after "[ANREDE]" are then left out).
QString SubstituteMailtext(const QString& text, const MailTextValues& values);

// The values of an invoice (header and salutation table); empty ones when there is none.
MailTextValues readMailTextValues(db::Database& database, InvoiceLevel level, qint64 idRe);

// The subject and text a mail run proposes; the stored text (MAILTEXT) keeps line breaks as "#".
// The subject names the year and the sender: "Rechnung 2024 - KGV Sonnenblume e.V.".
QString defaultMailSubject(int year, const QString& senderName);
// The name of the sender of an invoice (the club, or the federation), for the subject.
QString mailSenderName(db::Database& database, InvoiceLevel level, qint64 idRe);
QString defaultMailText(int year);
QString mailTextFromSetting(const QString& stored);
QString mailTextForSetting(const QString& text);

// The invoices of a mail run, mailed one by one with their PDF file (the file the invoice
// print writes into the folder) and the extra files that exist. Each invoice adds a row to
// the recipients table TEMPRE (RENR, NAME, EMAIL) of the temporary tables and a line to the
// protocol: sent, or not sent with the reason. A member invoice goes to the member's EMAIL, a
// federation invoice to the club's REMAIL.
class InvoiceMailRun {
public:
    InvoiceMailRun(db::Database& database, TADBs& tempTables, MailService& mail, InvoiceLevel level,
                   QString pdfFolder);

    QString subject;
    QString text;             // placeholders replaced per invoice
    QStringList extraFiles;   // attached after the invoice where the file exists

    // Creates the recipients table anew.
    void start();
    // One invoice; true when it was sent. Without an address, without its file or refused for
    // its recipient (an address that is none, one the server refuses) it is not sent, and the
    // run goes on. Any other failure of the mail transport (connection, encryption, login)
    // throws qel::Error after its protocol line: the run ends there.
    bool send(qint64 idRe);
    // The end of a run, however it ended: each of these invoices that send() did not reach
    // gets its protocol line, not sent because of `reason`.
    void finish(const QList<qint64>& idRes, const QString& reason);

    const QStringList& protocol() const { return m_protocol; }
    int sentCount() const { return int(m_sent.size()); }
    // The invoices sent, in the order of the run.
    const QList<qint64>& sentInvoices() const { return m_sent; }

private:
    db::Database& m_db;
    TADBs& m_temp;
    MailService& m_mail;
    InvoiceLevel m_level;
    QString m_folder;
    QStringList m_protocol;
    QList<qint64> m_sent;
    QList<qint64> m_reached; // every invoice with its protocol line
};

} // namespace qel
