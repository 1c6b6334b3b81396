// The arbour insurance of the member's plots (2500..2573) and the compulsory work hours
// (6300 missing hours charged, 6400 surplus hours paid or credited).

#include "billing/charges/ChargeContext.h"

namespace qel::charges {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A premium per step: premium ÷ steps kept to four decimals.
Money perStep(Money premium, int steps)
{
    // Callers pass only steps above zero. The quotient is taken in Money units with divideRounded,
    // e.g. a premium of 10.00 over 3 steps gives 3.3333.
    return Money::fromUnits(divideRounded(premium.units(), steps));
}

QString dateText(const QDate& date)
{
    // An invalid date gives an empty string, so the attachment line ends after its label.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Fills the shared record for one plot in detailed mode and leaves the writing to the caller. The
// part is chosen by the record's charge code.
void detailedPlot(ChargeContext& c, const PlotFacts& plot)
{
    const int id = c.record.ka;
    const InsurancePremiums p = c.data.insurancePremiums(c.idVe, c.record.jahr, plot.idPz);
    // The record is reused across plots, so its quantity, price, attachment and text start again
    // from the row's values for each plot.
    c.record.bm = c.row.bmenge;
    c.record.ep = c.row.ebetrag;
    c.record.setPlot(plot.idPz, plot.garten, plot.att);
    c.record.addPlot();
    c.record.anhang = QStringLiteral("Versicherungsnummer: \t") + plot.versnr + kCrLf
                      + QStringLiteral("Abschlussdatum : \t") + dateText(plot.abschlussdatum);
    c.log(QStringLiteral("LV: Garten %1 %2").arg(c.record.garten, c.record.att));
    // The text has to be reset because 2510 may have appended "/Halbjahr" for the previous plot.
    c.record.txt = c.record.otxt;

    // When premiums are billed as one sum, only 2500 carries that sum, as quantity 1 times the
    // total premium. Every other part keeps the row's own quantity and price.
    if (c.settings.lvAlsSumme) {
        if (id == 2500) {
            c.record.bm = Money::fromInt(1);
            c.record.ep = p.gesBeitrag;
            c.log(QStringLiteral("LV: als Gesamtbeitrag: ") + fmt(c.record.ep, 2));
        }
        return;
    }
    // A stepped part bills the step count as its quantity and premium ÷ steps as its price, e.g.
    // 12.00 over 4 steps gives 4 × 3.0000. With 0 steps the price stays the row's, but the
    // quantity is 0.
    const auto stepped = [&](int steps, Money premium, const QString& attachment, const QString& line) {
        c.record.bm = Money::fromInt(steps);
        if (steps > 0)
            c.record.ep = perStep(premium, steps);
        c.record.anhang += kCrLf + attachment + fmtGrouped(Money::fromInt(steps), 2) + QStringLiteral(" €");
        c.log(line + fmt(premium, 2) + QStringLiteral(" € Faktor HV: ") + fmt(Money::fromInt(steps), 2));
    };
    switch (id) {
    case 2510:
        c.record.bm = Money::fromInt(1);
        c.record.ep = p.grundbeitrag;
        if (p.hjBeitrag.trimmed() == QStringLiteral("J")) {
            c.log(QStringLiteral("LV: Grundbeitrag /Halbjahr  aus LV-Tab: ") + fmt(c.record.ep, 2));
            c.record.txt = c.record.otxt + QStringLiteral("/Halbjahr");
        } else {
            c.log(QStringLiteral("LV: Grundbeitrag aus LV-Tab: ") + fmt(c.record.ep, 2));
        }
        break;
    case 2520:
        stepped(p.anzHv, p.hvBeitrag, QStringLiteral("Höherversicherung Laube: "), QStringLiteral("LV: HV-Beitrag aus LV-Tab: "));
        c.record.anhang += QLatin1Char(' ');
        break;
    case 2530:
        stepped(p.anzHvInv, p.hvInvBeitrag, QStringLiteral("Höherversicherung Inventar: "),
                QStringLiteral("LV: HV-Inv.-Beitrag aus LV-Tab: "));
        break;
    case 2540:
        // The quantity is 1 only when a glass premium is set, so a zero premium gives an empty
        // line.
        c.record.bm = p.glasBeitrag > Money() ? Money::fromInt(1) : Money();
        c.record.ep = p.glasBeitrag;
        c.log(QStringLiteral("LV: Glasvers. aus LV-Tab: %1 € Menge: %2").arg(fmt(p.glasBeitrag, 2), fmt(c.record.bm, 0)));
        break;
    case 2550:
        stepped(p.anzGwHaus, p.gwBeitrag, QStringLiteral("Höherversicherung Gewächsh.: "),
                QStringLiteral("LV: Gewächshausbetrag aus LV-Tab: "));
        break;
    case 2570:
    case 2571:
    case 2572:
    case 2573: {
        // The last digit picks the additional-insurance slot, e.g. 2572 reads anzZv[2] and
        // beitragZv[2].
        const int n = id - 2570;
        c.record.bm = Money::fromInt(p.anzZv[n]);
        if (p.anzZv[n] >= 1)
            c.record.ep = perStep(p.beitragZv[n], p.anzZv[n]);
        c.log(QStringLiteral("LV: Zusatzvers. aus LV-Tab: ") + fmt(c.record.ep, 2));
        break;
    }
    default:
        break; // 2500: the row's own quantity and price
    }
}

} // namespace

RowOutcome computeArbourInsurance(ChargeContext& c)
{
    const int id = c.record.ka;
    // 2560 is written once with zero quantity and no plot lookup.
    if (id == 2560) {
        c.record.txt = QStringLiteral("Nicht aktiviert");
        c.record.bm = Money();
        c.writer.write(c.record);
        return {};
    }
    const std::vector<PlotFacts> plots = c.data.plots(c.member.idMg, c.record.jahr);
    const bool detailed = c.settings.abrmodusLv.trimmed() == QStringLiteral("D");
    if (!detailed && id != 2500) {
        // The simple mode computes only the total; the other parts keep their own values.
        c.writer.write(c.record);
        return {};
    }
    // One record is written per plot, so a member without plots gets no line for the parts that
    // reach this loop.
    for (const PlotFacts& plot : plots) {
        if (detailed) {
            detailedPlot(c, plot);
        } else {
            const SimplePremium p = c.data.simplePremium(c.idVe, c.record.jahr, plot.idPz);
            c.record.txt = c.record.otxt;
            c.record.bm = Money::fromInt(1);
            c.record.ep = p.beitrag;
            c.record.setPlot(plot.idPz, plot.garten, plot.att);
            c.record.anhang = QStringLiteral("Versicherungssumme: %1 €").arg(fmtGrouped(p.vssumme, 2));
            c.log(QStringLiteral("LV: Versich.-summe=%1 Prämie=%2").arg(fmt(p.vssumme, 2), fmt(p.beitrag, 2)));
        }
        c.writer.write(c.record);
    }
    return {};
}

RowOutcome computeWorkHours(ChargeContext& c)
{
    // The quantity starts at zero, so a code whose direction does not match the difference is
    // written as a zero line.
    c.record.bm = Money();
    const QDate from = c.settings.azPfstundenVon;
    const QDate to = c.settings.azPfstundenBis;
    // A period applies only when both dates are valid. Otherwise the hours are read for the
    // record's year.
    const bool period = from.isValid() && to.isValid();
    const WorkHours hours = c.data.workHours(c.member.idMg, period ? from : QDate(), period ? to : QDate(), c.record.jahr);
    if (period) {
        c.record.zusatz = QStringLiteral("von %1 bis %2").arg(dateText(from), dateText(to));
        c.log(QStringLiteral("%1 Pflichtstunden für Zeitraum vom %2 bis %3").arg(fmt(hours.done, 1), dateText(from), dateText(to)));
    } else {
        c.record.zusatz = QStringLiteral("für %1").arg(c.record.jahr);
        c.log(QStringLiteral("%1 Pflichtstunden für Jahr %2").arg(fmt(hours.done, 1)).arg(c.record.jahr));
    }
    c.log(QStringLiteral("noch nicht abgerechnet: ") + fmt(hours.open, 2));
    c.log(QStringLiteral("Sollstunden: ") + fmt(c.settings.sollPflichtstunden, 2));
    // A negative difference means missing hours, e.g. 7 done against 10 required gives −3.
    const Money difference = hours.done - c.settings.sollPflichtstunden;
    if (difference.isZero())
        c.log(QStringLiteral("geleistete Stunden=Sollstunden "));

    if (c.record.ka == 6300) {
        // The code marks missing hours; a member who did enough gets no code.
        if (difference < Money()) {
            c.record.znr = QStringLiteral("Z");
            // A member exempt from work is still marked but charged 0. Otherwise −3 becomes a
            // quantity of 3.
            c.record.bm = c.member.arbbefreit ? Money() : -difference;
            c.log(QStringLiteral("fehlende Pflichtstunden: ") + fmt(c.record.bm, 2));
        }
    } else if (difference > Money()) {
        c.record.bm = -difference;
        // A positive row price marks the surplus as paid (B). Otherwise it is a credit (G).
        if (c.record.ep > Money()) {
            c.record.txt = c.record.otxt + QStringLiteral(": (Vergütet)");
            c.log(QStringLiteral("vergütete Pflichtstunden: ") + fmt(c.record.bm, 2));
            c.record.znr = QStringLiteral("B");
        } else {
            c.record.txt = c.record.otxt + QStringLiteral(": (Gutschrift)");
            c.log(QStringLiteral("gutgeschriebene Pflichtstunden: ") + fmt(c.record.bm, 2));
            c.record.znr = QStringLiteral("G");
        }
    }
    c.writer.write(c.record);
    return {};
}

} // namespace qel::charges
