#pragma once

#include "payments/transfers/ExportRows.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace qel {

// The DTAUS export of the transfer list's open rows of one originator (the federation or the
// current club): which rows it takes, what it refuses, and the files it writes. No widgets.

struct DtausOriginator {
    QString name;
    QString blz; // without blanks
    QString kto; // without blanks
};

enum class DtausKind { Debits, Transfers };

struct DtausRequest {
    DtausKind kind = DtausKind::Debits;
    // "Lastschrift des Abbuchungsauftragsverfahrens" (text key 04000) instead of the
    // collection authorisation (05000); debits only.
    bool debitOrder = false;
    QDate executionDate; // invalid: none
    QDate today;
    QString currency = QStringLiteral("EUR"); // the setting KCURR
    DtausOriginator originator;
    QString dtausFile;
    QString protocolFile;
};

// "LK"/"GK" and the text key of the request: 05000, 04000 or 51000.
QString DtausRecordKind(const DtausRequest& request);
QString DtausTextKey(const DtausRequest& request);

// The rows the file takes, in the list's order: open rows (no LS_DATUM) of the kind; a debit
// with LS "J" whose payee bank code BLZ_E is the originator's, a transfer whose payer bank code
// BLZ_Z is. The marks are not looked at.
std::vector<TransferRow> DtausCandidates(const std::vector<TransferRow>& rows, const DtausRequest& request);

// The execution date may be empty, or from today to today + 15 days; otherwise the message.
QString DtausExecutionDateProblem(const QDate& executionDate, const QDate& today);
inline const QString DtausExecutionDateMessage = QStringLiteral(
    "Das optionale Ausführungsdatum darf nicht vor dem Erstellungsdatum liegen und höchstens 15 Kalendertage danach.");

// What stops the export before anything is written, as one message; empty when the file can be
// written: a currency other than EUR, an originator without name, bank code or account (or with
// ones that do not fit), and every candidate that does not fit the format (bank code: digits,
// at most 8; account: digits, at most 10; amount 0,01 to 999.999.999,99; currency empty or EUR;
// a name that is not empty in the DTAUS character set), each named by payer or payee and amount.
QString DtausProblems(const std::vector<TransferRow>& candidates, const DtausRequest& request);

// Writes the DTAUS file and its note from the candidates (DtausProblems first: throws
// qel::Error with its message, writing nothing). Both files are committed only when complete;
// a failure throws qel::Error ("DTAUS-Datei kann nicht erzeugt werden!", "Protokoll-Datei kann
// nicht erzeugt werden!") and keeps the previous files.
void WriteDtausFiles(const std::vector<TransferRow>& candidates, const DtausRequest& request);

// The date the written rows are marked with: the execution date, or today without one.
QDate DtausMarkDate(const DtausRequest& request);

} // namespace qel
