#pragma once

#include "foundation/core/Value.h"

#include <QString>

#include <functional>
#include <optional>

namespace qel {

namespace db { class Database; struct ConnectParams; }

// One bank of the bank code file of the Deutsche Bundesbank (fixed-width lines): bank code
// columns 1-8, the main-entry flag column 9, name 10-66, postal code 68-72, place 73-107,
// short name 108-134, PAN 135-139, BIC 140-150.
struct BankFileRecord {
    int line = 0;  // 1-based line number in the file
    QString BLZ;
    QString name;
    QString PLZ;
    QString ORT;
    QString KURZBEZ;
    Value PAN;  // Empty (NULL) when the file leaves it blank
    QString BIC;
};

// The bank of one line. Blank lines and lines with "2" in column 9 (a branch, not the main
// entry of their bank code) give nothing. A line that is no record of the file (no eight-digit
// bank code, or neither "1" nor "2" in column 9) throws qel::Error naming the line. Name, place, short name and PAN lose their blanks; bank
// code, postal code and BIC are taken as they stand. A main entry shorter than 150 characters,
// without an eight-digit bank code or a five-digit postal code, or with a BIC that is neither
// blank nor of the form of a BIC (8 or 11 letters and digits) throws qel::Error naming the line.
std::optional<BankFileRecord> parseBankFileLine(const QString& line, int lineNumber);

// The call of P_WRITE_BANK for a record as text, for messages and the log only (the import
// binds the values).
QString bankWriteStatementText(const BankFileRecord& record);

struct BankImportResult {
    int lines = 0;  // lines read
    int banks = 0;  // banks written
};

// Told every line before it is processed (the window's log).
using BankImportProgress = std::function<void(int lineNumber, const QString& line)>;

// The Bundesbank's file lists some 3,500 banks; one with fewer is asked about.
inline constexpr int FullBankFileBanks = 1000;
// "Die Datei enthält nur <n> Banken; ... Trotzdem alle Bankdaten durch diese <n> ersetzen?"
QString FewBanksQuestion(int banks);

// Replaces the bank table by the main entries of the file (Latin-1, or UTF-8 when it is valid
// UTF-8) in one transaction: the table is emptied and each bank written through P_WRITE_BANK.
// Lines end in CR LF, LF or CR. The whole file is checked first: a file that cannot be read,
// holds no main entry at all, a line that is no record of the file, a broken one (bank code,
// flag, postal code, the BIC's form) or one that is not the file's record length of 168
// characters, or a refused write throws qel::Error and leaves the table as it was; the
// message begins "Fehler bei: " and names the line. A file with fewer than FullBankFileBanks banks is
// put to `confirmFewBanks` (when given) before anything changes; false throws qel::Abort.
BankImportResult ImportBankFile(db::Database& database, const QString& path, const BankImportProgress& progress = {},
                                const std::function<bool(int banks)>& confirmFewBanks = {});

// Replaces the bank table by the rows of the template database's bank table, in one
// transaction (a failure leaves the table as it was). Returns the number of rows copied.
int ResetBanksFromTemplate(db::Database& database, const db::ConnectParams& templateDatabase);

} // namespace qel
