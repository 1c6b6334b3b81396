// The plot-based charges that pass on what the club pays for its land: the lease of the
// member's plots (5000), the member's share of the public area's lease (5200) and the
// property tax A (4000), A of the public area (4050) and B (4100).

#include "billing/charges/ChargeContext.h"

namespace qel::charges {

namespace {

const QString kArea = QStringLiteral(" m²");
const QString kCrLf = QStringLiteral("\r\n");

// a × b ÷ c in Money units, rounded half away from zero to `decimals`; 0 when c is 0.
Money ratio(Money a, qint64 bUnits, qint64 cUnits, int decimals)
{
    // A zero divisor gives 0 instead of a division error, e.g. for an empty public area or no
    // members.
    if (cUnits == 0)
        return Money();
    // scale = 10^(4 − decimals) maps Money's four decimal places onto the requested ones, e.g. 100
    // for 2 decimals.
    qint64 scale = 1;
    for (int i = decimals; i < 4; ++i)
        scale *= 10;
    // The product is taken in 128 bits so it cannot overflow. Dividing by c × scale rounds to
    // `decimals`, and multiplying by scale restores Money units. Example: a = 100, b = 1, c = 3
    // with 2 decimals gives 10^6 × 10^4 ÷ (3 × 10^4 × 100), which rounds to 3333, and times 100
    // that is 33.33.
    const qint64 rounded = divideRounded(__int128(a.units()) * bUnits, __int128(cUnits) * scale);
    return Money::fromUnits(rounded * scale);
}

// Keeps only the member's non-virtual plots for the record's year. Each call reads the plots anew.
std::vector<PlotFacts> physicalPlots(ChargeContext& c)
{
    std::vector<PlotFacts> result;
    for (PlotFacts& plot : c.data.plots(c.member.idMg, c.record.jahr))
        if (!plot.isVirtual())
            result.push_back(std::move(plot));
    return result;
}

} // namespace

// Computes integer(area × 0.54) × 6 ÷ 1000 × rate A ÷ 100 × correction A in Money units. Example:
// 400 m² gives 216, and with rate 300 and correction 1 the tax is 216 × 6 ÷ 1000 × 3 = 3.888.
Money ComputedTaxA(Money area, const DistrictRates& rates, bool euro)
{
    // Int(area × 0.54): area in 1/10000 m².
    const __int128 whole = __int128(area.units()) * 54 / (100 * Money::UnitsPerOne);
    // The two rates carry 10^4 units each, which the fixed divisor absorbs, so only one rounding
    // division happens at the end.
    __int128 n = whole * 6 * rates.hebesatzA.units() * rates.korrekturA.units();
    __int128 d = __int128(1000000000); // 1000 × 100 × 10^4 × 10^4 ÷ 10^4
    // In euro the result is further scaled by 100000 ÷ 195583 before that single division.
    if (euro) {
        n *= 100000;
        d *= 195583;
    }
    return Money::fromUnits(divideRounded(n, d));
}

// Computes integer(area × land value ÷ 100) × rate B ÷ 100 × correction B. Example: 400 m² at land
// value 2.50 gives 10, and with rate 400 and correction 1 the tax is 40.00.
Money ComputedTaxB(Money area, const DistrictRates& rates, bool euro)
{
    // Int(area × land value ÷ 100).
    const __int128 whole = __int128(area.units()) * rates.bodenwert.units()
                           / (__int128(100) * Money::UnitsPerOne * Money::UnitsPerOne);
    __int128 n = whole * rates.hebesatzB.units() * rates.korrekturB.units();
    __int128 d = __int128(1000000); // 100 × 10^4 × 10^4 ÷ 10^4
    if (euro) {
        n *= 100000;
        d *= 195583;
    }
    return Money::fromUnits(divideRounded(n, d));
}

// Writes one record per physical plot, with the plot's area as the quantity. Mode P prices it with
// the member's price for 5000, mode F with the plot's own lease, and any other mode with the row's
// price.
RowOutcome computeLease(ChargeContext& c)
{
    const QString mode = c.settings.modusPachtzins.trimmed();
    const Money rowPrice = c.row.ebetrag;
    std::optional<Money> flat;
    for (const PlotFacts& plot : physicalPlots(c)) {
        c.record.txt = c.record.otxt;
        c.record.setPlot(plot.idPz, plot.garten, plot.att);
        c.record.addPlot();
        c.record.bm = plot.flaeche;
        const QString garden = c.record.garten + QLatin1Char(' ') + c.record.att;
        c.log(QStringLiteral("Pacht für Garten %1 Fläche %2").arg(garden, fmt(plot.flaeche, 2)));
        if (mode == QStringLiteral("P")) {
            // The flat price is read for the first plot only and reused for the rest.
            if (!flat)
                flat = c.memberPrice(5000);
            c.record.ep = *flat;
            c.log(QStringLiteral("Pacht für Garten %1 Pauschal-Betrag aus MG-Soll %2").arg(garden, fmt(c.record.ep, 2)));
        } else if (mode == QStringLiteral("F")) {
            c.record.ep = plot.epacht;
            c.log(QStringLiteral("Pacht für Garten %1 Betrag aus Flurstück %2").arg(garden, fmt(c.record.ep, 2)));
        } else {
            c.record.ep = rowPrice;
        }
        c.writer.write(c.record);
    }
    return {};
}

// Charges the member a share of the lease for the club area that no occupied plot covers. The
// quantity is a share of that area in m², and the price is a lease per m².
RowOutcome computePublicAreaLease(ChargeContext& c)
{
    const bool flatMode = c.settings.modusPachtzins.trimmed() == QStringLiteral("P");
    // In flat mode the price is the member's price for 5200, and both lease totals are area ×
    // price. Otherwise the totals come from the club's plot data.
    if (flatMode)
        c.record.ep = c.memberPrice(5200);
    const Money price = c.record.ep;

    const ClubFacts facts = c.data.clubFacts(c.idVe, c.record.jahr, c.settings);
    const Money totalLease = flatMode ? facts.parcelArea.timesRounded(price, 4) : facts.parcelLease;
    const Money occupiedLease = flatMode ? facts.occupiedArea.timesRounded(price, 4) : facts.occupiedLease;
    c.log(QStringLiteral(" Gesamtpacht f. alle Flurstücke lt. Flurstücksdaten:%1 €").arg(fmt(totalLease, 2)));
    c.log(QStringLiteral("Gesamtpacht f. belegte Parzellen:%1 €").arg(fmt(occupiedLease, 2)));
    c.log(QStringLiteral("Gesamtfläche f. belegte Parzellen:%1 m²").arg(fmt(facts.occupiedArea, 2)));
    c.log(QStringLiteral("Pacht f. öffentl. Bereich:%1 €").arg(fmt(totalLease - occupiedLease, 2)));
    c.log(QStringLiteral("Anzahl belegter Parzellen:%1").arg(facts.occupiedPlots));

    Money memberArea;
    int memberPlots = 0;
    const std::vector<PlotFacts> plots = physicalPlots(c);
    // Area and plot count include only plots of this club, and they feed modes P and G.
    for (const PlotFacts& plot : plots) {
        if (plot.idVe != c.idVe)
            continue;
        memberArea += plot.flaeche;
        ++memberPlots;
    }

    // With no occupied plots, or a parcel area below the occupied area, no share can be formed, so
    // the record is written with price 0.
    if (facts.occupiedPlots == 0 || facts.parcelArea < facts.occupiedArea) {
        c.record.ep = Money();
        c.log(QStringLiteral("Anzahl belegter Parzellen 0 od. ges. Flurstücksfl. kleiner als belegte Parzellen"));
        c.writer.write(c.record);
        return {};
    }

    // Every physical plot of the member is listed on the record. The single-plot fields are then
    // cleared so the record names no plot of its own.
    for (const PlotFacts& plot : plots) {
        c.record.garten = plot.garten.trimmed();
        c.record.att = plot.att.trimmed();
        c.record.addPlot();
    }
    c.record.garten.clear();
    c.record.att.clear();

    // Example: a parcel area of 22000 m² and an occupied area of 20000 m² leave 2000 m² public,
    // and a public lease of 1000.00 then averages 0.5000 per m².
    const Money publicArea = facts.parcelArea - facts.occupiedArea;
    // Without a public area there is no share of it (and no average lease to divide out).
    const Money averageLease = publicArea.isZero()
                                   ? Money()
                                   : ratio(totalLease - occupiedLease, Money::UnitsPerOne, publicArea.units(), 4);
    const QString mode = c.settings.modusPachtzinsOeff.trimmed();
    const QString head = QStringLiteral("Gesamtfläche Verein:        \t%1%4%5Fläche aller belegten Parzellen: \t%2%4%5"
                                        "Fläche öffentl. Bereich: \t%3%4")
                             .arg(fmtGrouped(facts.parcelArea, 0), fmtGrouped(facts.occupiedArea, 0),
                                  fmtGrouped(publicArea, 0), kArea, kCrLf);
    // Mode P shares in proportion to the member's area, public × member ÷ occupied, e.g. 2000 ×
    // 400 ÷ 20000 = 40.00 m². The price is the flat price or the average lease.
    if (mode == QStringLiteral("P")) {
        c.record.bm = ratio(publicArea, memberArea.units(), facts.occupiedArea.units(), 2);
        c.record.ep = flatMode ? price : averageLease;
        c.record.anhang = head + kCrLf
                          + QStringLiteral("Ihre Parzellenfläche:            \t%1%2").arg(fmtGrouped(memberArea, 1), kArea) + kCrLf
                          + QStringLiteral("Proportionaler Anteil:  \t%1 x%2/%3 = %4%5")
                                .arg(fmtGrouped(publicArea, 0), fmtGrouped(memberArea, 1),
                                     fmtGrouped(facts.occupiedArea, 1), fmtGrouped(c.record.bm, 2), kArea);
        c.log(QStringLiteral("Gesamtfläche aller Parzellen d. Mitglied (ID_MG=%1): %2%3")
                  .arg(c.member.idMg).arg(fmt(memberArea, 1), kArea));
        c.log(QStringLiteral("Proportionalanteil f. %1 Parzelle(n) %2 ").arg(facts.occupiedPlots).arg(fmtGrouped(c.record.ep, 2)));
    } else if (mode == QStringLiteral("G")) {
        const Money perPlot = ratio(publicArea, Money::UnitsPerOne, qint64(facts.occupiedPlots) * Money::UnitsPerOne, 4);
        c.record.bm = ratio(publicArea, qint64(memberPlots) * Money::UnitsPerOne,
                            qint64(facts.occupiedPlots) * Money::UnitsPerOne, 2);
        if (!flatMode)
            c.record.ep = averageLease;
        c.record.anhang = head + kCrLf
                          + QStringLiteral("Flächenanteil je Parzelle: \t%1%2").arg(fmtGrouped(perPlot, 1), kArea) + kCrLf
                          + QStringLiteral("Ihre Flächenanteil:\t\t%1%2").arg(fmtGrouped(c.record.bm, 2), kArea) + kCrLf
                          + QStringLiteral("Berechnung:  \t\t%1 x%2 = %3%4")
                                .arg(fmtGrouped(perPlot, 2), QString::number(memberPlots), fmtGrouped(c.record.bm, 2), kArea);
        c.log(QStringLiteral("Mitglied (ID_MG=%1) bewirtschaftet %2 Parzelle(n) ").arg(c.member.idMg).arg(memberPlots));
        c.log(QStringLiteral("Festanteil f. %1 Parzelle(n) %2 ").arg(memberPlots).arg(fmtGrouped(c.record.ep, 2)));
    } else if (mode == QStringLiteral("M")) {
        const int members = facts.membersWithPlots;
        c.record.bm = ratio(publicArea, Money::UnitsPerOne, qint64(members) * Money::UnitsPerOne, 2);
        if (!flatMode)
            c.record.ep = averageLease;
        c.record.anhang = head + kCrLf
                          + QStringLiteral("Anzahl Mitglieder mit Parz.:\t%1").arg(fmtGrouped(Money::fromInt(members), 0)) + kCrLf
                          + QStringLiteral("Berechnung je Mitglied:  \t%1/%2 = %3%4")
                                .arg(fmtGrouped(publicArea, 0), fmtGrouped(Money::fromInt(members), 0),
                                     fmtGrouped(c.record.bm, 2), kArea);
        c.log(QStringLiteral("Mitglied (ID_MG=%1) bewirtschaftet %2 Parzelle(n) ").arg(c.member.idMg).arg(members));
        c.log(QStringLiteral("Festanteil f. %1 Parzelle(n) %2 ").arg(members).arg(fmtGrouped(c.record.ep, 2)));
    }
    // Any other mode writes the record with the quantity it already holds and the price as set
    // above.
    c.writer.write(c.record);
    return {};
}

RowOutcome computePropertyTax(ChargeContext& c)
{
    const int id = c.record.ka;
    // Euro is chosen from the currency text, ignoring case and surrounding spaces.
    const bool euro = c.currency.trimmed().compare(QStringLiteral("EUR"), Qt::CaseInsensitive) == 0;
    // The club-wide values of 4050 are read once for all plots.
    std::optional<ClubFacts> facts;
    std::optional<Money> clubTax;

    for (const PlotFacts& plot : physicalPlots(c)) {
        DistrictRates rates;
        // Without a district, or when its rates are not found, default-constructed rates feed the
        // computed taxes.
        if (!plot.gemarkung.trimmed().isEmpty()) {
            rates = c.data.districtRates(plot.gemarkung, c.record.jahr);
            if (!rates.found)
                rates = DistrictRates();
            c.log(QStringLiteral("Gemarkungswerte f. Grundsteuer: Bodenwert: %1 ").arg(fmt(rates.bodenwert, 2)));
            c.log(QStringLiteral("Gemarkungswerte f. Grundsteuer: Hebesatz A: %1 ").arg(fmt(rates.hebesatzA, 2)));
            c.log(QStringLiteral("Gemarkungswerte f. Grundsteuer: Hebesatz B: %1 ").arg(fmt(rates.hebesatzB, 2)));
            c.log(QStringLiteral("Gemarkungswerte f. Grundsteuer: Korrekturfaktor A: %1 ").arg(fmt(rates.korrekturA, 2)));
            c.log(QStringLiteral("Gemarkungswerte f. Grundsteuer: Korrekturfaktor B: %1 ").arg(fmt(rates.korrekturB, 2)));
        } else {
            c.log(QStringLiteral("Gemarkung fehlt, Grundsteuer kann nicht berechnet werden"));
        }

        c.record.setPlot(plot.idPz, plot.garten, plot.att);
        c.record.addPlot();
        c.log(QStringLiteral("Grundsteuer: Garten %1 %2 Fläche :%3 ").arg(c.record.garten, c.record.att, fmt(plot.flaeche, 2)));
        // The text is reset for each plot because the public-area branch appends to it.
        c.record.txt = c.record.otxt;

        // The arbour limit belongs to tax A: B is due only above it, on a B-liable parcel.
        const bool liableB = plot.lflaeche > c.settings.limFlaecheLaube && plot.gsbPflichtig;

        // With computation on, 4100 and 4000 exclude each other per plot: B is computed only when
        // liableB holds and A only when it does not, and the other code gets a zero line. With
        // computation off, the plot's stored value is used, rounded to four decimals.
        if (id == 4100) {
            if (c.settings.calcGsb && liableB) {
                c.record.bm = Money::fromInt(1);
                c.record.ep = ComputedTaxB(plot.flaeche, rates, euro);
                c.log(QStringLiteral("Grundsteuer B berechnet: %1 ").arg(fmt(c.record.ep, 2)));
            } else if (c.settings.calcGsb) {
                c.record.bm = Money();
                c.record.ep = Money();
                c.log(QStringLiteral("Parzelle nicht Grundsteuer-B-pflichtig (Laubenfl. zu klein oder GS B nicht gesetzt)"));
            } else {
                c.record.bm = Money::fromInt(1);
                c.record.ep = plot.gsb.rounded(4);
                c.log(QStringLiteral("Grundsteuer B manuell vorgegeben: %1 ").arg(fmt(c.record.ep, 2)));
            }
        } else if (id == 4000) {
            if (c.settings.calcGsa && !liableB) {
                c.record.bm = Money::fromInt(1);
                c.record.ep = ComputedTaxA(plot.flaeche, rates, euro);
                c.log(QStringLiteral("Grundsteuer A berechnet: %1 ").arg(fmt(c.record.ep, 2)));
            } else if (c.settings.calcGsa) {
                c.record.bm = Money();
                c.record.ep = Money();
                c.log(QStringLiteral("Parzelle nicht Grundsteuer-A-pflichtig (Laubenfl. zu groß oder GS B gesetzt)"));
            } else {
                c.record.bm = Money::fromInt(1);
                c.record.ep = plot.gsa.rounded(4);
                c.log(QStringLiteral("Grundsteuer A manuell vorgegeben: %1 ").arg(fmt(c.record.ep, 2)));
            }
        } else {
            // Any other code is tax A of the public area. It is the part of the club's A tax that
            // the occupied plots' computed sum does not cover, shared equally per occupied plot.
            if (!facts)
                facts = c.data.clubFacts(c.idVe, c.record.jahr, c.settings);
            const Money sum = facts->gsaOccupiedSum;
            c.log(QStringLiteral("Grundsteuer A öffent. Bereich: berechnete Summe f. belegte Parzellen:  %1 ").arg(fmt(sum, 2)));
            // Zero occupied plots count as one, so the divisor and the attachment never show 0.
            const int occupied = facts->occupiedPlots > 0 ? facts->occupiedPlots : 1;
            c.log(QStringLiteral("Grundsteuer A öffent. Bereich: Anzahl belegter Parzellen:  %1 ")
                      .arg(fmtGrouped(Money::fromInt(facts->occupiedPlots), 0)));
            // The club total is taken once: a non-zero setting is used first, otherwise the
            // member's price for 4050.
            if (!clubTax) {
                if (!c.settings.gsaGes.isZero()) {
                    clubTax = c.settings.gsaGes;
                    c.log(QStringLiteral("Grundsteuer A öffent. Bereich: vorgeg. ges. GSA des Vereins:  ") + fmt(*clubTax, 2));
                } else {
                    clubTax = c.memberPrice(4050);
                    c.log(QStringLiteral("Grundsteuer A öffent. Bereich: ges.GSA aus Sollst.:  ") + fmt(*clubTax, 2));
                }
            }
            if (*clubTax <= sum) {
                c.record.txt += QStringLiteral(" GSA vom FA < Summe GSA Parz.");
                c.record.bm = Money();
                c.record.ep = Money();
                c.log(QStringLiteral("Grundsteuer A öffent. Bereich: zu zahlende GSA < berechnete Summe f. belegte Parzellen "));
            } else {
                const Money difference = *clubTax - sum;
                c.record.bm = Money::fromInt(1);
                // Example: a club total of 1000.00, a plot sum of 800.00 and 40 occupied plots
                // give 200.00 ÷ 40 = 5.00, billed as quantity 1 on each of the member's plots.
                c.record.ep = ratio(difference, Money::UnitsPerOne, qint64(occupied) * Money::UnitsPerOne, 2);
                if (c.record.ep > Money())
                    c.record.anhang =
                        QStringLiteral("GS A f. öffentl. Bereich:  Gesamt-GSA Verein: %1 €, ").arg(fmtGrouped(*clubTax, 2)) + kCrLf
                        + QStringLiteral("Summe GSA f. belegte Parzellen: %1 €, ").arg(fmtGrouped(sum, 2)) + kCrLf
                        + QStringLiteral("offene Differenz (öffentl. Bereich):%1 €, ").arg(fmtGrouped(difference, 2)) + kCrLf
                        + QStringLiteral("geteilt durch Anzahl belegter Parzellen: %1 = %2 €")
                              .arg(fmtGrouped(Money::fromInt(occupied), 0), fmtGrouped(c.record.ep, 2));
            }
        }
        c.writer.write(c.record);
    }
    return {};
}

} // namespace qel::charges
