/*
 * Writes DTAUS records as fixed-width text through two QSaveFile objects, one for the bank file
 * and one for the readable note. WriteDtausA resets the running sums, each WriteDtausC adds to
 * them after its record is written, and WriteDtausE writes them into record E and sets m_complete,
 * which CloseDtausFile needs before it commits. A write failure latches m_fileFailed or
 * m_noteFailed; later writes to that file are skipped and closing cancels it instead of
 * committing. Failures of the note never stop the bank records.
 */
#include "payments/files/DtausWriter.h"

#include "payments/files/DigitStrings.h"
#include "foundation/util/PrivateFile.h"
#include "payments/transfers/SepaText.h"

#include "foundation/util/StringUtils.h"

#include <QSaveFile>

namespace qel {

namespace {

// The width of the amount fields in record C: 11 digits of cents.
constexpr qint64 MaxCents = 99'999'999'999LL; // 11 digits
// WriteDtausC refuses a payment once m_count has reached this, so the count fits record E's 7
// digits.
constexpr int MaxRecords = 9'999'999;         // 7 digits in record E
const QString Rule = QStringLiteral("--------------------------");

bool isDtausCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Lower-case letters are not in the set; DtausCharacters upper-cases before this test.
    return (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || QStringView(u" .,&-/+*$%").contains(c);
}

QString digitsOnly(const QString& text)
{
    QString digits;
    // Each non-digit becomes '0' and the length is kept, so "3704A044" enters the bank-code sum as
    // "37040044".
    for (const QChar c : text)
        digits += (c >= u'0' && c <= u'9') ? c : QChar(u'0');
    return digits;
}

QString centText(Money amount)
{
    // 12.30 becomes 1230 cents, padded to the 11-digit field.
    return ZeroPad(QString::number(DtausCents(amount)), 11);
}

// "1230" → "12.30"; an empty sum shows as 0.00.
QString centsAsAmount(const QString& cents)
{
    // Padding to at least three characters leaves a digit before the point: "5" gives "0.05".
    const QString padded = ZeroPad(cents, std::max<int>(3, int(cents.size())));
    return padded.left(padded.size() - 2) + u'.' + padded.right(2);
}

QString currencyFlag(const QString& currency)
{
    // Only "DM" gives the blank flag; anything else, an empty currency included, gives "1".
    return currency.trimmed().toUpper() == QLatin1String("DM") ? QStringLiteral(" ") : QStringLiteral("1");
}

} // namespace

QString DtausCharacters(const QString& text)
{
    // The letters as the SEPA files spell them, in capitals; only what has no Latin base
    // becomes a blank.
    const QString letters = LatinBaseLetters(DtausText(text.normalized(QString::NormalizationForm_C))).toUpper();
    QString result;
    result.reserve(letters.size());
    for (const QChar c : letters)
        result += isDtausCharacter(c) ? c : QChar(u' ');
    return result;
}

qint64 DtausCents(Money amount)
{
    // The rounding comes from roundedToCents; the division only converts the Money units to whole
    // cents.
    return amount.roundedToCents().units() / (Money::UnitsPerOne / 100);
}

DtausWriter::DtausWriter() = default;
DtausWriter::~DtausWriter() = default;

bool DtausWriter::OpenDtausFile(const QString& fileName)
{
    // The flags are reset so a writer can be reused. On failure m_file is null, so writeRecord
    // refuses and CloseDtausFile returns false.
    m_file = std::make_unique<QSaveFile>(fileName);
    m_fileFailed = false;
    m_complete = false;
    if (fileName.trimmed().isEmpty() || !openPrivate(*m_file)) {
        m_file.reset();
        return false;
    }
    return true;
}

bool DtausWriter::OpenDtausProtocol(const QString& fileName, int kindIndex, const QDate& today)
{
    m_note = std::make_unique<QSaveFile>(fileName);
    m_noteFailed = false;
    if (fileName.trimmed().isEmpty() || !openPrivate(*m_note)) {
        m_note.reset();
        return false;
    }
    note(QStringLiteral("    Begleitzettel"));
    note(QString());
    note(QStringLiteral("    Belegloser Datenträgeraustausch"));
    note(kindIndex == 0 ? QStringLiteral("    Sammeleinziehungsauftrag") : QStringLiteral("    Sammelüberweisung"));
    note(QString());
    note(QStringLiteral("    Erstellungsdatum: ") + today.toString(QStringLiteral("dd.MM.yyyy")));
    note(QString());
    note(QStringLiteral("    Volume/Diskettennr.: ......."));
    note(QString());
    // Any header line that failed makes the open report failure.
    return !m_noteFailed;
}

bool DtausWriter::WriteDtausA(const QString& kind, const QString& bankCode, const QString& name, const QString& account,
                              const QString& currency, const QDate& executionDate, const QDate& creationDate)
{
    QString record;
    // Field widths 5+2+8+8+27+6+4+10+10+15+8+24+1 add up to 128 characters.
    record += QStringLiteral("0128A");
    record += BlankPad(kind, 2);
    record += ZeroPad(bankCode, 8);
    record += QStringLiteral("00000000");
    record += BlankPad(DtausCharacters(name), 27);
    record += creationDate.toString(QStringLiteral("ddMMyy"));
    record += Blanks(4);
    record += ZeroPad(account, 10);
    record += QStringLiteral("0000000000");
    record += Blanks(15);
    record += executionDate.isValid() ? executionDate.toString(QStringLiteral("ddMMyyyy")) : Blanks(8);
    record += Blanks(24);
    record += currencyFlag(currency);

    // The sums are cleared before record A is written, so a second record A on the same writer
    // starts a new set.
    m_bankCodeSum.clear();
    m_accountSum.clear();
    m_centSum.clear();
    m_dmSum.clear();
    m_count = 0;
    m_lastCurrency.clear();
    m_complete = false;

    const bool written = writeRecord(record);
    note(Rule);
    note(QStringLiteral("Auftraggeber:"));
    note(QStringLiteral("  Name: ") + name);
    note(QStringLiteral("  BLZ: ") + bankCode);
    note(QStringLiteral("  KTO: ") + account);
    note(Rule);
    return written;
}

bool DtausWriter::WriteDtausC(const QString& firstBank, const QString& bankCode, const QString& account,
                              const QString& textKey, Money amount, const QString& ownBankCode, const QString& ownAccount,
                              const QString& name, const QString& ownName, const QString& purpose,
                              const QString& currency, int extensionParts)
{
    const qint64 cents = DtausCents(amount);
    // These checks run before anything is written, so a refused payment leaves the file, sums and
    // count untouched.
    if (cents <= 0 || cents > MaxCents || m_count >= MaxRecords)
        return false;
    const bool dm = currency.trimmed().toUpper() == QLatin1String("DM");
    const QString amountText = centText(amount);
    const QString zeros = QStringLiteral("00000000000");

    QString record;
    record += QStringLiteral("0187C");
    record += firstBank.isEmpty() ? QStringLiteral("00000000") : ZeroPad(firstBank, 8);
    record += ZeroPad(bankCode, 8);
    record += ZeroPad(account, 10);
    record += QStringLiteral("0000000000000");
    record += BlankPad(textKey, 5);
    record += Blanks(1);
    // A DM amount goes into the first amount field and a euro amount into the one after the
    // originator's account; the other field gets zeros.
    record += dm ? amountText : zeros;
    record += ZeroPad(ownBankCode, 8);
    record += ZeroPad(ownAccount, 10);
    record += dm ? zeros : amountText;
    record += Blanks(3);
    record += BlankPad(DtausCharacters(name), 27);
    record += Blanks(8);
    record += BlankPad(DtausCharacters(ownName), 27);
    record += BlankPad(DtausCharacters(purpose), 27);
    record += currencyFlag(currency);
    record += Blanks(2);
    record += ZeroPad(QString::number(extensionParts), 2);
    // With each field at its width, the parts add up to 256 characters.
    record += Blanks(69);
    if (!writeRecord(record))
        return false;

    // Sums are added only after the record is written, so they always match the records in the
    // file.
    m_bankCodeSum = AddDigitStrings(m_bankCodeSum, digitsOnly(bankCode));
    m_accountSum = AddDigitStrings(m_accountSum, ZeroPad(account, 10));
    m_centSum = AddDigitStrings(m_centSum, amountText);
    ++m_count;
    m_lastCurrency = currency;

    QString line = u' ' + bankCode.rightJustified(15) + u' ' + ZeroPad(account, 10).rightJustified(15) + u' ';
    // The note shows the rounded cents, e.g. "12,30", not the unrounded amount.
    line += Money::fromCents(cents).toString(2, u',').rightJustified(10);
    line += u' ' + currency + Blanks(5) + name.leftJustified(30) + u' ';
    note(line);
    return true;
}

bool DtausWriter::WriteDtausE()
{
    const QString count = QString::number(m_count);
    // The limits are the widths of the E fields. AddDigitStrings allows 18 digits, so an
    // overflowing sum is caught here, and m_fileFailed keeps the file from being committed.
    if (count.size() > 7 || m_accountSum.size() > 17 || m_bankCodeSum.size() > 17 || m_centSum.size() > 13) {
        m_fileFailed = true;
        return false;
    }
    QString record;
    // 5+5+7+13+17+17+13+51 adds up to 128 characters.
    record += QStringLiteral("0128E");
    record += Blanks(5);
    record += ZeroPad(count, 7);
    record += ZeroPad(m_dmSum, 13);
    record += ZeroPad(m_accountSum, 17);
    record += ZeroPad(m_bankCodeSum, 17);
    record += ZeroPad(m_centSum, 13);
    record += Blanks(51);
    const bool written = writeRecord(record);
    m_complete = written;

    note(QString());
    note(QString());
    // The total is labelled with the last payment's currency only.
    note(QStringLiteral("    Summe der Beträge :  ") + centsAsAmount(m_centSum).rightJustified(17) + u' ' + m_lastCurrency);
    note(QStringLiteral("    Summe der BLZ     :    ") + m_bankCodeSum.rightJustified(17));
    note(QStringLiteral("    Summe der Kontonr.:    ") + m_accountSum.rightJustified(17));
    note(QStringLiteral("    Anzahl der C-Sätze:       ") + count);
    note(Rule);
    note(QString());
    note(QStringLiteral("Datum: ..................."));
    note(QString());
    note(QStringLiteral("Unterschrift: ..................."));
    return written;
}

bool DtausWriter::CloseDtausFile(bool keep)
{
    if (!m_file)
        return false;
    bool committed = false;
    // Without keep, a complete record E and no failure, cancelWriting discards the temporary file
    // and leaves any file already under the name.
    if (keep && m_complete && !m_fileFailed)
        committed = m_file->commit();
    else
        m_file->cancelWriting();
    // Resetting makes a second close return false.
    m_file.reset();
    return committed;
}

bool DtausWriter::CloseDtausProtocol(bool keep)
{
    if (!m_note)
        return false;
    bool committed = false;
    // The note has no completeness flag; it is committed whenever none of its writes failed.
    if (keep && !m_noteFailed)
        committed = m_note->commit();
    else
        m_note->cancelWriting();
    m_note.reset();
    return committed;
}

bool DtausWriter::writeRecord(const QString& record)
{
    if (!m_file || m_fileFailed)
        return false;
    // Upper-casing covers fields such as kind and text key that do not pass through
    // DtausCharacters.
    const QByteArray bytes = record.toUpper().toLatin1();
    // A short write counts as a failure and blocks all later records.
    if (m_file->write(bytes) != bytes.size()) {
        m_fileFailed = true;
        return false;
    }
    return true;
}

void DtausWriter::note(const QString& line)
{
    if (!m_note || m_noteFailed)
        return;
    // The note is UTF-8 with '\n' line ends and carries names unconverted, umlauts included,
    // unlike the Latin-1 records.
    const QByteArray bytes = (line + u'\n').toUtf8();
    if (m_note->write(bytes) != bytes.size())
        m_noteFailed = true;
}

} // namespace qel
