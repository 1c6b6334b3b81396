/*
 * Builds and copies a year's chart of accounts in the bookkeeping database through stored
 * procedures, always in the caller's transaction. A thrown Error is left to the caller, which can
 * then roll back the whole step. CloneKONTEN_Jahr reads all of the old year's groups, then all of
 * its accounts, into lists before writing each list through one prepared statement reused per row.
 * A failing row is rethrown with the procedure call and its arguments. CreateLedgerAccounts
 * instead collects a message per failed owner and goes on.
 */
#include "bookkeeping/ChartOfAccounts.h"

#include "bookkeeping/Bookings.h"
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QDate>

namespace qel {

namespace {

// Prepares a fresh statement for each call; used where a procedure runs once.
void runProcedure(db::Transaction& t, const QString& sql, const db::Params& params)
{
    db::Statement statement(t, sql);
    statement.execute(params);
}

// The text columns of T_KONTEN in the order of the select below; a null column is held as an empty
// string.
struct AccountRow {
    QString konto, kogruppe, text, stcode, automatisch, abgeschlossen, art, neg;
};

} // namespace

QString ChartEdition(bool federation)
{
    return federation ? QStringLiteral("VB") : QStringLiteral("VE");
}

void CreateChartForYear(db::Transaction& transaction, const QString& edition, int year)
{
    runProcedure(transaction, QStringLiteral("execute procedure P_F_CREATE_KONTEN_FOR_YEAR(?, ?)"), {edition, year});
    CreateGroupsForYear(transaction, edition, year);
}

void CreateGroupsForYear(db::Transaction& transaction, const QString& edition, int year)
{
    runProcedure(transaction, QStringLiteral("execute procedure P_F_CREATE_KONTENGR_FOR_YEAR(?, ?)"), {edition, year});
}

void CloneKONTEN_Jahr(db::Transaction& t, int client, int oldYear, int newYear)
{
    // Onto its own year the copy would add the year's turnover to its opening balance once
    // more, and onto an earlier year it would open that year with a later year's balance.
    if (newYear <= oldYear)
        throw Error(QStringLiteral("Die Konten des Jahres %1 können nur in ein späteres Jahr kopiert werden, nicht nach %2.")
                        .arg(oldYear)
                        .arg(newYear));
    // The lock check precedes every read and write, so a refused year leaves the transaction
    // untouched.
    RefuseLockedYear(t, client, newYear);

    // The block ends the read statement and its result set before the first write runs on the same
    // transaction.
    QList<std::pair<QString, QString>> groups;
    {
        db::Statement read(t, QStringLiteral("select GRUPPE, ART from T_KONTENGR where JAHR = ? order by GRUPPE"));
        db::ResultSet rows = read.open({oldYear});
        while (rows.next())
            groups.append({rows.value(0).toString(), rows.value(1).toString()});
    }
    // Groups are written before the accounts that name them in KOGRUPPE.
    db::Statement writeGroup(t, QStringLiteral("execute procedure P_WRITE_KOGRUPPE(?, ?, ?)"));
    for (const auto& [group, kind] : groups) {
        try {
            writeGroup.execute({group, newYear, kind});
        } catch (const Error& e) {
            // The wrapped message names the call, for example P_WRITE_KOGRUPPE('A', year, 'E'),
            // followed by the database's own message.
            throw Error(QStringLiteral("Übernahmefehler bei P_WRITE_KOGRUPPE('%1', %2, '%3')\n%4")
                            .arg(group).arg(newYear).arg(kind, e.message()));
        }
    }

    QList<AccountRow> accounts;
    {
        db::Statement read(t, QStringLiteral("select KONTO, KOGRUPPE, TEXT, STCODE, AUTOMATISCH, ABGESCHLOSSEN, ART, NEG "
                                             "from T_KONTEN where JAHR = ? order by KONTO"));
        db::ResultSet rows = read.open({oldYear});
        while (rows.next()) {
            // Null and empty columns both become an empty string, and orNull below writes either
            // back as null.
            const auto text = [&](int i) { return rows.value(i).isEmpty() ? QString() : rows.value(i).toString(); };
            accounts.append({text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7)});
        }
    }
    // Only ART "G" and "V" accounts take their balance on this day; every other account opens with
    // a default Money. For example, a "G" account with 150.00 at year end opens with 150.00, and
    // an "E" account opens with 0.
    const QDate yearEnd(oldYear, 12, 31);
    db::Statement balance(t, QStringLiteral("select SALDO from P_F_GETSALDO_VOM(?, ?)"));
    db::Statement writeAccount(t, QStringLiteral("execute procedure P_F_WRITE_KONTO(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const AccountRow& a : accounts) {
        Money opening;
        if (a.art == QLatin1String("G") || a.art == QLatin1String("V")) {
            db::ResultSet rows = balance.open({a.konto, yearEnd});
            if (rows.next())
                opening = rows.value(0).toMoney();
            // The balance statement is reopened for the next account, so its result set is closed
            // first.
            rows.close();
        }
        const auto orNull = [](const QString& s) { return s.isEmpty() ? Value() : Value(s); };
        try {
            // The opening amount fills both opening parameters of P_F_WRITE_KONTO.
            writeAccount.execute({a.konto, newYear, orNull(a.kogruppe), orNull(a.text), orNull(a.stcode),
                                  orNull(a.automatisch), orNull(a.abgeschlossen), opening, opening, orNull(a.art),
                                  orNull(a.neg)});
        } catch (const Error& e) {
            throw Error(QStringLiteral("Übernahmefehler bei P_F_WRITE_KONTO('%1', %2, …, %3)\n%4")
                            .arg(a.konto).arg(newYear).arg(opening.toString(2), e.message()));
        }
    }
}

// Trims the number, then keeps at most four characters: " 123456 " gives "1234", "12" stays "12",
// and a blank number gives an empty string.
QString LedgerAccountNumber(const QString& ownerNumber)
{
    return ownerNumber.trimmed().left(4);
}

// A failure for one owner does not stop the loop, and nothing is rolled back here. The caller's
// transaction holds every account that was created, and the caller decides on them with the
// returned lines in hand.
QStringList CreateLedgerAccounts(db::Transaction& t, const QList<LedgerOwner>& owners, int year, const QString& kind)
{
    QStringList failures;
    db::Statement create(t, QStringLiteral("execute procedure P_F_CREATE_VP_SACHKONTO(?, ?, ?, ?, ?)"));
    for (const LedgerOwner& owner : owners) {
        const QString number = LedgerAccountNumber(owner.number);
        // An owner without a usable number is reported rather than passed to the procedure.
        if (number.isEmpty()) {
            failures << QStringLiteral("%1: keine Nummer, kein Sachkonto angelegt.").arg(owner.name);
            continue;
        }
        try {
            create.execute({number, owner.name, owner.town, year, kind});
        } catch (const Error& e) {
            failures << QStringLiteral("Fehler bei %1 (%2): %3").arg(number, owner.name, e.message());
        }
    }
    return failures;
}

bool AccountIsBooked(db::Transaction& t, const QString& account, int year)
{
    db::Statement booked(t, QStringLiteral("select RESULT from P_F_KONTO_BEBUCHT(?, ?)"));
    db::ResultSet rows = booked.open({account.trimmed(), year});
    // True only when a row comes back and its RESULT is exactly "J". No row, or any other value,
    // gives false.
    const bool result = rows.next() && rows.value(0).toString() == QLatin1String("J");
    rows.close();
    return result;
}

} // namespace qel
