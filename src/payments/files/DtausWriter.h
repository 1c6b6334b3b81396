#pragma once

#include "foundation/core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>

class QSaveFile;

namespace qel {

// A text in the DTAUS character set: DtausText (umlauts and ß spelled out), the other Latin letters
// as LatinBaseLetters writes them ("José" → "JOSE", "Łukasz" → "LUKASZ"), upper-cased; every
// character outside A-Z, 0-9, blank and . , & - / + * $ % becomes a blank. The result is pure ASCII.
QString DtausCharacters(const QString& text);

// The amount in whole cents (rounded half away from zero) as DTAUS writes it.
qint64 DtausCents(Money amount);

// Writes one DTAUS file (records A, C, E; 128 + n × 256 + 128 characters) and its accompanying
// note, keeping the running check sums, the count and the currency of the last payment. Calling
// order: OpenDtausFile, OpenDtausProtocol, WriteDtausA, WriteDtausC per payment, WriteDtausE,
// CloseDtausFile, CloseDtausProtocol. The SEPA export uses the note's header alone
// (OpenDtausProtocol, CloseDtausProtocol).
//
// Both files are written through QSaveFile with mode 0600: the DTAUS file reaches its name only
// when record E was written, the note only when it is closed; a writer destroyed before that
// leaves the previous files as they were.
class DtausWriter {
public:
    DtausWriter();
    ~DtausWriter();
    DtausWriter(const DtausWriter&) = delete;
    DtausWriter& operator=(const DtausWriter&) = delete;

    // Creates (or replaces, on success) the DTAUS file; false when it cannot be created.
    bool OpenDtausFile(const QString& fileName);
    // Creates the note and writes its header: kind index 0 collection order, 1 transfer order;
    // `today` is the creation date. False when it cannot be created.
    bool OpenDtausProtocol(const QString& fileName, int kindIndex, const QDate& today);

    // Record A: kind "LK" or "GK", the originator, the currency code (a blank flag for "DM",
    // otherwise "1"), the execution date (invalid: none) and the creation date. Resets the sums
    // and the count, then writes the originator block of the note (also when the record fails).
    bool WriteDtausA(const QString& kind, const QString& bankCode, const QString& name, const QString& account,
                     const QString& currency, const QDate& executionDate, const QDate& creationDate);

    // Record C of one payment: the first involved bank (empty: none), bank code and account of
    // the other party, the text key ("05000", "04000", "51000"), the amount, the originator's bank
    // code and account, the other party's name, the originator's name, the remittance text, the
    // currency code of the row and the number of extension parts. Adds to the sums, counts it
    // and writes its line of the note. False (nothing written, nothing added) when the amount
    // does not fit 11 digits of cents or is not positive, or writing fails.
    bool WriteDtausC(const QString& firstBank, const QString& bankCode, const QString& account, const QString& textKey,
                     Money amount, const QString& ownBankCode, const QString& ownAccount, const QString& name,
                     const QString& ownName, const QString& purpose, const QString& currency, int extensionParts);

    // Record E from the sums and the count, then the note's footer. False when a sum does not
    // fit its field (the file is then never committed) or writing fails.
    bool WriteDtausE();

    // Commits the DTAUS file when its record E was written, otherwise (or with `keep` false)
    // drops it; true when the complete file now stands under its name.
    bool CloseDtausFile(bool keep = true);
    // Commits the note (false when it could not be written); `keep` false drops it.
    bool CloseDtausProtocol(bool keep = true);

    // The state between the records.
    int count() const { return m_count; }
    const QString& bankCodeSum() const { return m_bankCodeSum; }
    const QString& accountSum() const { return m_accountSum; }
    const QString& centSum() const { return m_centSum; }

private:
    bool writeRecord(const QString& record);
    void note(const QString& line);

    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QSaveFile> m_note;
    bool m_fileFailed = false;
    bool m_noteFailed = false;
    bool m_complete = false;
    QString m_bankCodeSum;
    QString m_accountSum;
    QString m_centSum;
    QString m_dmSum;
    int m_count = 0;
    QString m_lastCurrency;
};

} // namespace qel
