#include "billing/ReminderRun.h"

#include "billing/InvoiceDefaults.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/tempdb/TempDatabase.h"

#include <map>
#include <utility>

namespace qel {

namespace {

// The cost-type row of the fee: account and amount, or nothing.
std::optional<ReminderFee> feeRow(db::Transaction& t, int idVe, int stage, int year, const QString& bezug)
{
    db::Statement select(t, QStringLiteral("select KONTO, EBETRAG from T_VE_SOLL where ID_VE = ? and ID_KA = ? "
                                           "and JAHR = ? and BEZUG = ?"));
    db::ResultSet rows = select.open({qint64(idVe), qint64(stage == 1 ? KaReminderFee1 : KaReminderFee2), qint64(year), bezug});
    if (!rows.next())
        return std::nullopt;
    return ReminderFee{rows.value(1).toMoney(), rows.value(0).toString().trimmed()};
}

QString letterSelect(InvoiceLevel level)
{
    // The marked invoices of one recipient, as the letter shows them: OS1 is what is open of the
    // positions (the open amount less the fees still unpaid), OF1 and OF2 what is unpaid of each
    // reminder fee. Together they are the open amount: the letter's total is what the invoices
    // hold open, however much of a fee was paid before.
    const QString open = QStringLiteral(
        "(coalesce(K.MAHN1GEB, 0) - coalesce(K.MAHN1BEZ, 0)) as OF1, "
        "(coalesce(K.MAHN2GEB, 0) - coalesce(K.MAHN2BEZ, 0)) as OF2, "
        "(K.OSUMME - (coalesce(K.MAHN1GEB, 0) - coalesce(K.MAHN1BEZ, 0)) "
        "- (coalesce(K.MAHN2GEB, 0) - coalesce(K.MAHN2BEZ, 0))) as OS1");
    if (level == InvoiceLevel::Club)
        return QStringLiteral("select K.*, ") + open + QStringLiteral(" from T_VB_REKOPF K "
                                                                       "where K.ID_RE in (%1) order by K.RENR");
    return QStringLiteral("select K.*, M.P_ANREDE, M.P_NAME, M.P_VORNAME, M.VERHEIRATET, M.P_MITPACHT, ") + open
           + QStringLiteral(" from T_VE_REKOPF K left join T_MITGL M on M.ID_MG = K.ID_MG where K.ID_RE in (%1) "
                            "order by K.RENR");
}

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

} // namespace

QList<ReminderLetter> planReminderLetters(db::Database& database, InvoiceLevel level, int stage,
                                          const QList<qint64>& markedInvoices, const QDate& date,
                                          const std::function<void(const QString&)>& showError)
{
    const bool federation = level == InvoiceLevel::Club;
    const int year = date.year();
    // By recipient, then sender: a member who moved gets a letter of each club that invoiced him.
    std::map<std::pair<qint64, int>, ReminderLetter> letters;
    UnitOfWork::read(database, [&](db::Transaction& t) {
        // The invoice's sender; the member's club only for an invoice that names none.
        const QString sql = federation
            ? QStringLiteral("select K.ID_RE, K.ID_VE, 0 from T_VB_REKOPF K where K.ID_RE = ?")
            : QStringLiteral("select K.ID_RE, K.ID_MG, coalesce(K.ID_ABS, M.ID_VE) from T_VE_REKOPF K "
                             "left join T_MITGL M on M.ID_MG = K.ID_MG where K.ID_RE = ?");
        db::Statement select(t, sql);
        for (qint64 id : markedInvoices) {
            db::ResultSet rows = select.open({id});
            if (!rows.next())
                continue; // deleted by another seat meanwhile
            ReminderLetter& letter = letters[{rows.value(1).toInt64(), rows.value(2).toInt()}];
            letter.recipient = rows.value(1).toInt64();
            letter.senderClub = rows.value(2).toInt();
            letter.invoices << id;
        }
        return 0;
    });

    QList<ReminderLetter> plan;
    std::map<int, InvoiceDefaults> settingsOf; // by sending club (0: the federation)
    for (auto& [key, letter] : letters) {
        const qint64 recipient = key.first;
        const int sender = federation ? 0 : letter.senderClub;
        if (!settingsOf.count(sender))
            LoadRechnungsVorgaben(database, federation, sender, year, settingsOf[sender], showError);
        const InvoiceDefaults& defaults = settingsOf[sender];
        letter.formName = defaults.MahnFormular.trimmed();
        const Money fallback = stage == 1 ? defaults.MahnGebuehr1 : defaults.MahnGebuehr2;
        UnitOfWork::read(database, [&](db::Transaction& t) {
            // The sender's own row in the club edition, the receiving club's in the federation's.
            const std::optional<ReminderFee> row = federation ? feeRow(t, int(recipient), stage, year, QStringLiteral("V"))
                                                              : feeRow(t, sender, stage, year, QStringLiteral("M"));
            if (row)
                letter.fee = *row;
            if (letter.fee.amount.isZero())
                letter.fee.amount = fallback;
            // The invoices in invoice-number order: the first gets the fee.
            db::Statement order(t, QStringLiteral("select ID_RE from ") + invoiceTables(level).header
                                       + QStringLiteral(" where ID_RE in (") + placeholders(letter.invoices.size())
                                       + QStringLiteral(") order by RENR"));
            db::Params ids;
            for (qint64 id : letter.invoices)
                ids.emplace_back(id);
            db::ResultSet rows = order.open(ids);
            letter.invoices.clear();
            while (rows.next())
                letter.invoices << rows.value(0).toInt64();
            return 0;
        });
        plan << letter;
    }
    return plan;
}

void remindRecipient(db::Transaction& transaction, TADBs& tempTables, InvoiceLevel level, int stage,
                     const QDate& date, const ReminderLetter& letter)
{
    if (letter.invoices.isEmpty())
        return;
    const bool federation = level == InvoiceLevel::Club;
    const QString header = invoiceTables(level).header;
    const QString dateColumn = stage == 1 ? QStringLiteral("MDAT1") : QStringLiteral("MDAT2");
    db::Statement removeFee(transaction, federation ? QStringLiteral("execute procedure P_DEL_MAHNGEB_VE(?, ?)")
                                                    : QStringLiteral("execute procedure P_DEL_MAHNGEB_MG(?, ?)"));
    db::Statement setDate(transaction, QStringLiteral("update ") + header + QStringLiteral(" set ") + dateColumn
                                           + QStringLiteral(" = ? where ID_RE = ?"));
    for (qint64 id : letter.invoices) {
        removeFee.execute({id, qint64(stage)});
        setDate.execute({date, id});
    }
    db::Statement setFee(transaction, federation ? QStringLiteral("execute procedure P_SET_MAHNGEB_VE(?, ?, ?, ?)")
                                                 : QStringLiteral("execute procedure P_SET_MAHNGEB_MG(?, ?, ?, ?)"));
    setFee.execute({letter.invoices.first(), qint64(stage), letter.fee.amount, letter.fee.account});

    db::Params ids;
    for (qint64 id : letter.invoices)
        ids.emplace_back(id);
    tempTables.CreateIBSQLResult(transaction, QStringLiteral("TEMP"),
                                 letterSelect(level).arg(placeholders(letter.invoices.size())), ids);
    // The fee columns show what is unpaid of each fee: the level's new fee stands on the first
    // invoice alone (the others' fee of the level was removed above), a paid fee shows 0.
    tempTables.ExecuteAbsSQL(QStringLiteral("update TEMP set OSUMME = OS1, MAHN1GEB = OF1, MAHN2GEB = OF2"));
}

} // namespace qel
