/*
 * Builds invoice numbers as a stem (sender prefix, two-digit year, recipient part) followed by a
 * counter of at least two digits, and finds the next free counter for a stem. InvoiceNumberReader
 * holds three statements for one level. One reads the recipient's sender, official number and
 * prefix. One reads the numbers beginning with the stem together with the highest counter kept in
 * T_RENR_STAND. One merges a drawn counter into that table without lowering it. A caller draws
 * through stem() and next(), then records the counter with recordDrawn() in the transaction that
 * writes the invoice; KeepInvoiceNumberDrawn records a stored number the same way. A stem without
 * a sender is neither read nor recorded.
 */
#include "billing/InvoiceNumber.h"

#include "foundation/core/Error.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/settings/Storage.h"
#include "foundation/util/StringUtils.h"

#include <QThread>

#include <algorithm>

namespace qel {

namespace {

// Longer counters than this are not taken for numbers (they would overflow the counter).
constexpr int MaxCounterDigits = 9;
// How long a seat waits for another seat's record of the same stem: at most about two seconds,
// longer than a run holds its rows between commits.
constexpr int MaxRecordAttempts = 100;
// The 100th failed attempt rethrows without pausing, so a seat waits through at most 99 pauses, 99
// × 20 ms = 1.98 s, plus the statements' own time.
constexpr unsigned long RecordPauseMs = 20;

bool isCounter(const QString& tail)
{
    // An empty tail (a number equal to its stem) is refused. The nine-digit cap keeps toInt()
    // within int, since 999999999 still fits.
    if (tail.isEmpty() || tail.size() > MaxCounterDigits)
        return false;
    return std::all_of(tail.begin(), tail.end(), [](QChar c) { return IsDigitChar(c); });
}

// The level as the table of drawn counters names it.
QString levelCode(InvoiceLevel level)
{
    // Every level other than Member is recorded as "VB".
    return level == InvoiceLevel::Member ? QStringLiteral("VE") : QStringLiteral("VB");
}

} // namespace

QString brokenInvoiceNumberMessage()
{
    return QStringLiteral("Letzte Rechnungsnr. fehlerhaft!");
}

QString InvoiceRecipientPart(const QString& number)
{
    // Trailing blanks go first, so a blank-padded column value gives the same part as its bare
    // text.
    return ZeroPadTail(TrimBlanksRight(number), 5);
}

QString InvoiceNumberStemText(const QString& prefix, const QDate& date, const QString& recipientNumber)
{
    // Four digits first, then the last two: 2024 gives "24", year 5 gives "0005" and then "05".
    const QString year = QString::number(date.year()).rightJustified(4, QLatin1Char('0')).right(2);
    return prefix.trimmed() + year + InvoiceRecipientPart(recipientNumber);
}

int NextInvoiceCounter(const QString& stem, const QStringList& numbers)
{
    int highest = 0;
    for (const QString& number : numbers) {
        // The counter is whatever follows the stem: with stem "A24", "A2407" gives "07" and
        // "A24100" gives "100", so those two numbers yield 101.
        const QString tail = number.mid(stem.size());
        if (!isCounter(tail))
            throw Error(brokenInvoiceNumberMessage());
        highest = std::max(highest, tail.toInt());
    }
    return highest + 1;
}

InvoiceNumbering InvoiceNumberingFromSettings(const TStorage& settings)
{
    try {
        return {settings.ReadItem(Settings::RENR_MIT_MANDNR).toBool()};
    } catch (const Error&) {
        return {};
    }
}

QString InvoiceNumberText(const QString& stem, int counter)
{
    // Padding never cuts: 7 becomes "07" and 123 stays "123".
    return stem + QString::number(counter).rightJustified(2, QLatin1Char('0'));
}

InvoiceNumberStem MakeInvoiceNumberStem(const InvoiceNumbering& numbering, int recipient, const Value& sender,
                                        const Value& officialNumber, const Value& prefix, const QDate& date)
{
    InvoiceNumberStem stem;
    // The sender of a member's invoice is the member's club; the federation's is always 1.
    if (!sender.isEmpty() && sender.toInt() > 0)
        stem.sender = sender.toInt();
    // With official numbering the stem carries the MNR or VNR text from the recipient's row;
    // otherwise it carries the key as decimal text.
    const QString number = numbering.officialNumber ? officialNumber.toString() : QString::number(recipient);
    stem.text = InvoiceNumberStemText(prefix.toString(), date, number);
    return stem;
}

namespace {

// The sender's numbers that begin with the stem and the highest counter ever drawn for it
// (T_RENR_STAND), in one select: a row of RENR each, and one of ZAEHLER when one was drawn.
QString countersSql(InvoiceLevel level)
{
    // The column types of both branches line up. Invoice rows carry a null counter and the drawn
    // row carries a null number, which is how nextCounter tells them apart.
    const QString drawn = QStringLiteral(
        " union all select cast(null as varchar(30)), ZAEHLER from T_RENR_STAND where EBENE = ? and ID_ABS = ? "
        "and STAMM = ?");
    // Member invoices are filtered by sender and stem, and federation invoices by stem only, so
    // nextCounter puts the sender first only for Member.
    return (level == InvoiceLevel::Member
                ? QStringLiteral("select RENR, cast(null as integer) from T_VE_REKOPF where ID_ABS = ? and RENR starting with ?")
                : QStringLiteral("select RENR, cast(null as integer) from T_VB_REKOPF where RENR starting with ?"))
           + drawn;
}

} // namespace

// The columns of m_stem come in the order MakeInvoiceNumberStem takes them: sender, official
// number, prefix. A member without a club gives a null ID_VE and so no sender, while the
// federation always sends as 1. The merge in m_record updates only when the stored counter is
// lower, so recording 5 over 9 leaves 9.
InvoiceNumberReader::InvoiceNumberReader(InvoiceLevel level, InvoiceNumbering numbering)
    : m_level(level), m_numbering(numbering),
      m_stem(level == InvoiceLevel::Member
                 ? QStringLiteral("select M.ID_VE, M.MNR, V.PREFIX_RE from T_MITGL M left join T_VEREINE V "
                                  "on V.ID_VE = M.ID_VE where M.ID_MG = ?")
                 : QStringLiteral("select 1, VNR, cast(null as varchar(4)) from T_VEREINE where ID_VE = ?")),
      m_counters(countersSql(level)),
      m_record(QStringLiteral(
          "merge into T_RENR_STAND T using rdb$database on T.EBENE = ? and T.ID_ABS = ? and T.STAMM = ? "
          "when matched and T.ZAEHLER < ? then update set T.ZAEHLER = ? "
          "when not matched then insert (EBENE, ID_ABS, STAMM, ZAEHLER) values (?, ?, ?, ?)"))
{
}

InvoiceNumberReader::~InvoiceNumberReader() = default;

InvoiceNumberStem InvoiceNumberReader::stem(db::Transaction& transaction, int recipient, const QDate& date)
{
    db::ResultSet rows = m_stem.in(transaction).open({recipient});
    if (!rows.next())
        throw Error(m_level == InvoiceLevel::Member
                        ? QStringLiteral("Das Mitglied mit der ID_MG %1 gibt es nicht.").arg(recipient)
                        : QStringLiteral("Den Verein mit der ID_VE %1 gibt es nicht.").arg(recipient));
    return MakeInvoiceNumberStem(m_numbering, recipient, rows.value(0), rows.value(1), rows.value(2), date);
}

int InvoiceNumberReader::nextCounter(db::Transaction& transaction, const InvoiceNumberStem& stem)
{
    // Without a sender nothing is read, so such a stem always gets counter 1.
    if (!stem.sender)
        return NextInvoiceCounter(stem.text, {});
    QStringList numbers;
    int highestDrawn = 0;
    // The placeholder order follows countersSql: first the invoice select's parameters, then level
    // code, sender and stem for T_RENR_STAND.
    db::Params params = m_level == InvoiceLevel::Member ? db::Params{*stem.sender, stem.text} : db::Params{stem.text};
    params.insert(params.end(), {levelCode(m_level), *stem.sender, stem.text});
    db::ResultSet rows = m_counters.in(transaction).open(params);
    while (rows.next()) {
        if (rows.value(1).isEmpty())
            numbers << rows.value(0).toString();
        else
            highestDrawn = std::max(highestDrawn, rows.value(1).toInt());
    }
    rows.close();
    // Example: numbers ending in "03" and "05" with 9 recorded give max(6, 10) = 10, so the
    // counters of deleted invoices are not handed out again.
    return std::max(NextInvoiceCounter(stem.text, numbers), highestDrawn + 1);
}

void InvoiceNumberReader::recordDrawn(db::Transaction& transaction, const InvoiceNumberStem& stem, int counter)
{
    if (!stem.sender)
        return;
    const QString level = levelCode(m_level);
    db::Statement& record = m_record.in(transaction);
    // Another seat that drew a number of the same stem holds the record until it commits. This
    // seat's invoice is written already: it waits for that commit instead of giving its number
    // up, which would leave a gap below the other seat's number.
    for (int attempt = 1;; ++attempt) {
        try {
            // There are nine parameters: level, sender and stem for the match, the counter for the
            // guard and again for the update, then the four inserted values.
            record.execute({level, *stem.sender, stem.text, counter, counter, level, *stem.sender, stem.text, counter});
            return;
        } catch (const DbError& e) {
            // Only the conflict that isTakenMeanwhile() reports is retried. Any other DbError, and
            // the 100th conflict, reach the caller.
            if (!e.isTakenMeanwhile() || attempt == MaxRecordAttempts)
                throw;
        }
        QThread::msleep(RecordPauseMs);
    }
}

QString InvoiceNumberReader::next(db::Transaction& transaction, const InvoiceNumberStem& stem)
{
    return InvoiceNumberText(stem.text, nextCounter(transaction, stem));
}

void KeepInvoiceNumberDrawn(db::Transaction& transaction, InvoiceLevel level, qint64 idRe)
{
    db::Statement read(transaction,
                       level == InvoiceLevel::Member
                           ? QStringLiteral("select K.RENR, K.ID_ABS, K.ID_MG, M.MNR, V.PREFIX_RE from T_VE_REKOPF K "
                                            "left join T_MITGL M on M.ID_MG = K.ID_MG "
                                            "left join T_VEREINE V on V.ID_VE = K.ID_ABS where K.ID_RE = ?")
                           : QStringLiteral("select K.RENR, 1, K.ID_VE, V.VNR, cast(null as varchar(4)) from T_VB_REKOPF K "
                                            "left join T_VEREINE V on V.ID_VE = K.ID_VE where K.ID_RE = ?"));
    db::ResultSet rows = read.open({idRe});
    if (!rows.next())
        return;
    const QString number = rows.value(0).toString().trimmed();
    const int sender = rows.value(1).toInt();
    const QString prefix = rows.value(4).toString().trimmed();
    // The key's part is tried first, then the official number's part when it is not blank, so a
    // number built either way can be split.
    QStringList parts{InvoiceRecipientPart(QString::number(rows.value(2).toInt64()))};
    if (!rows.value(3).toString().trimmed().isEmpty())
        parts << InvoiceRecipientPart(rows.value(3).toString());
    rows.close();
    // Without a positive sender, or with a number that does not start with the prefix, no stem can
    // be formed and nothing is recorded.
    if (sender <= 0 || !number.startsWith(prefix))
        return;
    // Any two digits after the prefix are taken as the year, so numbers of every year can be
    // recorded.
    const QString year = number.mid(prefix.size(), 2);
    if (year.size() != 2 || !isCounter(year))
        return;
    for (const QString& part : parts) {
        const QString stemText = prefix + year + part;
        const QString tail = number.mid(stemText.size());
        if (!number.startsWith(stemText) || !isCounter(tail))
            continue;
        InvoiceNumberStem stem{stemText, sender};
        InvoiceNumberReader reader(level, {});
        reader.recordDrawn(transaction, stem, tail.toInt());
        return;
    }
}

QString GetRENR(db::Transaction& transaction, InvoiceLevel level, int recipient, const QDate& date,
                const InvoiceNumbering& numbering)
{
    // A fresh reader is made per call. This draws the number but records nothing in T_RENR_STAND.
    InvoiceNumberReader reader(level, numbering);
    return reader.next(transaction, reader.stem(transaction, recipient, date));
}

} // namespace qel
