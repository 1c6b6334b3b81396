#include "bookkeeping/OwnVoucher.h"

#include "reports/TQELR.h"

#include <QLocale>

#include <cstdlib>

namespace qel {

EuroCents SplitEuroCents(Money amount)
{
    const qint64 cents = amount.roundedToCents().units() / 100;
    const qint64 whole = cents / 100;
    return {whole, int(std::abs(cents % 100))};
}

bool PrintOwnVoucher(TQELR& reports, const OwnVoucher& v)
{
    if (!reports.Load_Report(QStringLiteral("EIGENBELEG")))
        return false;
    const EuroCents parts = SplitEuroCents(v.amount);
    const QLocale german(QLocale::German, QLocale::Germany);
    reports.SetMemoText(QStringLiteral("sGrund"), v.reason);
    reports.SetMemoText(QStringLiteral("sDatum"), v.dateText);
    reports.SetMemoText(QStringLiteral("sVorgang"), v.transaction);
    reports.SetMemoText(QStringLiteral("sEUR"), german.toString(parts.euros));
    reports.SetMemoText(QStringLiteral("sCt"), QStringLiteral("%1").arg(parts.cents, 2, 10, QLatin1Char('0')));
    reports.SetMemoText(QStringLiteral("sBelegnr"), v.voucher);
    reports.SetMemoText(QStringLiteral("sEmpf"), v.recipient);
    if (v.kind == QLatin1String("E"))
        reports.SetMemoText(QStringLiteral("Memo7"), QStringLiteral("Einnahme"));
    return reports.ShowReport();
}

} // namespace qel
