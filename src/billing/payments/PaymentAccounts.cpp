#include "billing/payments/PaymentAccounts.h"

#include "billing/InvoiceDefaults.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QMap>
#include <QSet>

namespace qel {

namespace {

const QString ChartPlace = QStringLiteral("Buchhaltung › Kontenübersicht");

// The accounts of the year's chart, and how many of them are money accounts.
struct YearChart {
    QSet<QString> accounts;
    int moneyAccounts = 0;
};

YearChart readChart(db::Database& books, int year)
{
    return UnitOfWork::read(books, [&](db::Transaction& t) {
        YearChart chart;
        db::Statement select(t, QStringLiteral("select KONTO, ART from T_KONTEN where JAHR = ?"));
        db::ResultSet rows = select.open({year});
        while (rows.next()) {
            chart.accounts.insert(rows.value(0).toString().trimmed());
            if (rows.value(1).toString().trimmed() == QLatin1String("G"))
                ++chart.moneyAccounts;
        }
        return chart;
    });
}

QString feeLine(int n, const QString& account, const YearChart& chart, int year)
{
    const int costType = n == 1 ? KaReminderFee1 : KaReminderFee2;
    if (account.isEmpty())
        return QStringLiteral("Die Mahngebühr %1 hat kein Buchungskonto. Es kommt beim Mahnen aus der Vorgabe der "
                              "Kostenart %2 (Spalte „Konto“): dort eintragen, die Gebühr in der Rechnung löschen "
                              "(„Mahngeb.%1“) und erneut mahnen – oder ohne „Mahngebühr buchen“ buchen.")
            .arg(n)
            .arg(costType);
    if (!chart.accounts.contains(account))
        return QStringLiteral("Das Konto %1 der Mahngebühr %2 fehlt im Kontenplan %3 (anlegen unter %4).")
            .arg(account)
            .arg(n)
            .arg(year)
            .arg(ChartPlace);
    return {};
}

} // namespace

PaymentAccountNeeds AccountsOfOpenInvoice(const PaymentInvoice& invoice)
{
    PaymentAccountNeeds needs;
    needs.fee1 = invoice.openFee1() > Money();
    needs.fee2 = invoice.openFee2() > Money();
    return needs;
}

QStringList MissingPaymentAccounts(db::Database& books, const PaymentInvoice& invoice, int year,
                                   const PaymentAccountNeeds& needs)
{
    const YearChart chart = readChart(books, year);
    if (chart.accounts.isEmpty())
        return {QStringLiteral("Für das Geschäftsjahr %1 gibt es keine Konten (%2, „Standardkontenrahmen übernehmen“).")
                    .arg(year)
                    .arg(ChartPlace)};
    QStringList lines;
    if (needs.moneyAccount && chart.moneyAccounts == 0)
        lines << QStringLiteral("Im Kontenplan %1 gibt es kein Geldkonto (anlegen unter %2).").arg(year).arg(ChartPlace);
    if (needs.positions) {
        QStringList withoutAccount;
        QMap<QString, QStringList> notInChart; // account -> positions
        for (const PaymentPosition& p : invoice.positions) {
            if (p.gbetrag.isZero())
                continue;
            const QString account = p.konto.trimmed();
            if (account.isEmpty())
                withoutAccount << QString::number(p.pos);
            else if (!chart.accounts.contains(account))
                notInChart[account] << QString::number(p.pos);
        }
        if (!withoutAccount.isEmpty())
            lines << QStringLiteral("%1 %2 ohne Buchungskonto: in der Rechnung bei der Position eintragen "
                                    "(Doppelklick, Feld „Konto“); neue Rechnungen nehmen es aus der Vorgabe der Kostenart.")
                         .arg(withoutAccount.size() == 1 ? QStringLiteral("Position") : QStringLiteral("Positionen"),
                              withoutAccount.join(QStringLiteral(", ")));
        for (auto it = notInChart.cbegin(); it != notInChart.cend(); ++it)
            lines << QStringLiteral("Das Konto %1 (Position %2) fehlt im Kontenplan %3 (anlegen unter %4).")
                         .arg(it.key(), it.value().join(QStringLiteral(", ")))
                         .arg(year)
                         .arg(ChartPlace);
    }
    if (needs.fee1)
        lines << feeLine(1, invoice.feeAccount1.trimmed(), chart, year);
    if (needs.fee2)
        lines << feeLine(2, invoice.feeAccount2.trimmed(), chart, year);
    lines.removeAll(QString());
    return lines;
}

QString MissingAccountsMessage(const QString& renr, const QStringList& lines)
{
    return QStringLiteral("Für die Buchung einer Zahlung auf Rechnung %1 fehlen Konten:\n").arg(renr)
           + QStringLiteral("– ") + lines.join(QStringLiteral("\n– "));
}

} // namespace qel
