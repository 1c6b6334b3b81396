#pragma once

#include "foundation/core/Money.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qel {

// The rules the invoice and reminder letters share: salutation, payment target, payment
// texts, the remittance texts of the payment code and the names of the PDF files.

// The salutation line and the name line of a member and the co-leasing partner, joined by
// "|" ("Frau und Herrn|Erika und Hans Meier"). `smp` is P_MITPACHT, `sverh` VERHEIRATET.
QString Get_AnredeName(const QString& anrede, const QString& name, const QString& vorname, const QString& panrede,
                       const QString& pname, const QString& pvorname, const QString& smp, const QString& sverh);

struct SalutationLines {
    QString salutation; // "Frau und Herrn"
    QString name;       // "Erika und Hans Meier"
};
// Get_AnredeName split at its first "|", the name line right-trimmed.
SalutationLines salutationLines(const QString& anredeName);

// The payment target of an invoice: `headerTarget` when it is set (a reprint keeps it); else,
// with `days` below 1, the later of the print date and the form's fixed date; else the print
// date plus `days`.
QDate invoicePaymentTarget(const QDate& printDate, int days, const QDate& fixedDate, const QDate& headerTarget);
// The payment target of a reminder: with `days` below 1 the later of the form's fixed date and
// the reminder date, else the reminder date plus `days`; never before `latestDue`, the latest
// due date of the reminded invoices (a letter must not ask for payment before an invoice is due).
QDate reminderPaymentTarget(const QDate& reminderDate, int days, const QDate& fixedDate, const QDate& latestDue = {});

// The payment text of an invoice: for a direct debit (payment kind "L") the form's direct-debit
// text or "Die Rechnung wird per Lastschrift eingezogen."; otherwise the form's payment-target
// text, or with a fixed target date "Zahlen Sie bitte ohne Abzüge bis zum [DATUM]", else none.
QString invoicePaymentText(const QString& paymentKind, const QString& debitText, const QString& targetText,
                           const QDate& fixedDate);
// The payment text of a reminder: the form's text or "Zahlen Sie bitte ohne Abzüge bis zum [DATUM]".
QString reminderPaymentText(const QString& targetText);

// Whether an invoice of this payment kind (ZA) is collected by direct debit ("L"): it prints the
// direct-debit text and no payment code, which would invite a transfer of what is collected.
bool collectedByDebit(const QString& paymentKind);
// The sums of an invoice header (either level) that its payment code is taken from.
struct InvoiceSums {
    Money total;                  // SUMME: the positions
    Money open;                   // OSUMME: open of the positions plus the unpaid reminder fees
    Money fee1, fee1Paid;         // MAHN1GEB, MAHN1BEZ
    Money fee2, fee2Paid;         // MAHN2GEB, MAHN2BEZ
};
// What the payment code of an invoice asks for: what is still open of its positions, never more
// than their total (SUMME), so that the reprint of a partly paid invoice asks for the rest. The
// unpaid reminder fees in OSUMME are the reminder's to ask for, not the invoice's; a fee paid
// beyond itself counts for the positions. At 0 or less no code is printed.
Money invoiceCodeAmount(const InvoiceSums& sums);

// Remittance texts of the payment code; `suffix` is the setting GIROPFIX. A reminder names its
// first (lowest) invoice number, the one that carries the fee, as its letter does.
QString clubInvoiceRemittance(const QString& renr, const QString& plots, const QString& suffix);
QString federationInvoiceRemittance(const QString& renr, const QString& suffix);
QString clubReminderRemittance(const QString& level, const QString& firstRenr, const QString& name,
                               const QString& vorname, const QString& suffix);
QString federationReminderRemittance(const QString& level, const QString& firstRenr, const QString& name,
                                     const QString& suffix);

// "M1" for the first reminder, "M2" for any other level.
QString reminderLevelText(int level);

// File names of the letters' PDF files, the same in every output mode (and for the mail run
// that looks for them): "2400012301_Müller_Jörg.pdf", "Mahnung_M1_Müller_Jörg.pdf"; blanks and
// any character that does not belong in a file name become "_".
QString invoicePdfName(const QString& renr, const QString& name, const QString& vorname);
QString reminderPdfName(const QString& level, const QString& name, const QString& vorname);
// The name a letter's file gets in a run that has written the files `used` already: `name`
// itself while it is free; else `distinction` (the recipient's member or club number) before
// ".pdf", or "_2", "_3", ... when that is empty or taken too. Two recipients of the same name
// never overwrite each other's file; the first or only one keeps the plain name.
QString unusedPdfName(const QString& name, const QString& distinction, const QSet<QString>& used);

// Lines without the empty ones.
QStringList withoutEmptyLines(const QString& text);

} // namespace qel
