/*
 * Computes a member's electricity or water charge rows for one cost type without writing anything.
 * The offset of the cost type from 8000 or 9000 selects the kind; computeMember lists the member's
 * or the club's vacant plots, and computePlot turns each plot's meters into rows, protocol lines,
 * plots whose open charges are replaced and meters whose zero readings are closed. Loss kinds go
 * through computeLoss, which takes the club-wide sums from clubLoss; these are read once per
 * medium and cached, like the unit and the connected-plot count, for the object's lifetime. A
 * missing period ends with Stopped and a message; a negative loss ends with NegativeLoss until it
 * is accepted for the object.
 */
#include "billing/charges/MediaCharges.h"

namespace qel::charges {

namespace {

// Offsets of the cost types from 8000 (electricity) or 9000 (water).
constexpr int kFlat = 0;
constexpr int kFixed = 200;
constexpr int kConsumption = 300;
// Computed like kConsumption, but only charged to a member whose status is "V".
constexpr int kVacant = 320;
constexpr int kAdvance = 400;
constexpr int kLossShare = 500;
constexpr int kLossPerPlot = 510;
constexpr int kLossFlat = 520;
constexpr int kCredit = 600;

// Attachments and messages break lines with CR LF; computeLoss relies on its length of two when it
// chops the last break.
const QString NL = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");

int baseOf(Medium medium) { return medium == Medium::Electricity ? 8000 : 9000; }

// "0.00", "0.0000" and ",0.00" as the texts a German user reads.
QString plain(Money value, int decimals = 2) { return value.toString(decimals, QLatin1Char(',')); }
QString grouped(Money value, int decimals = 2) { return value.toDisplayString(decimals); }
// An invalid date gives an empty text, so an unset period shows as " - ".
QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

// quantity × price × percent / 100, cut to whole currency units (the fraction dropped).
Money wholeAdvance(Money basis, Money price, int percent)
{
    // The product of the units divided by UnitsPerOne² × 100 is basis × price × percent / 100, cut
    // toward zero; for example 350 at 0.30 with 50 % gives 52.5 and so 52. __int128 keeps the
    // triple product from overflowing.
    const __int128 product = __int128(basis.units()) * price.units() * percent;
    const __int128 perUnit = __int128(Money::UnitsPerOne) * Money::UnitsPerOne * 100;
    return Money::fromInt(qint64(product / perUnit));
}

Money exactAdvance(Money basis, Money price, int percent)
{
    return Money::fromUnits(divideRounded(__int128(basis.units()) * price.units() * percent,
                                          __int128(Money::UnitsPerOne) * 100));
}

struct Texts {
    QString name;      // "Strom" / "Wasser"
    QString flat;      // protocol of the flat charge
    QString fixed;
    QString advance;   // first line of the advance attachment
    QString consumption;
    QString noPeriodLoss;
    QString noPeriodConsumption;
};

Texts textsOf(Medium medium)
{
    if (medium == Medium::Electricity)
        return {QStringLiteral("Strom"), QStringLiteral("Stromgeld: Menge=1, Betrag aus MG-Soll "),
                QStringLiteral("Strom Fixkosten: Menge=1, Betrag aus MG-Soll "), QStringLiteral("Vorschuss Strom für"),
                QStringLiteral("Stromverbrauch: Menge "),
                QStringLiteral("Kein korrekter Abrechnungszeitraum für Strom eingegeben."),
                QStringLiteral("Kein korrekter Abrechnungszeitraum für Strom und Abrechnungsjahr eingegeben,")};
    return {QStringLiteral("Wasser"), QStringLiteral("Wassergeld: Menge=1, Betrag aus MG-Soll "),
            QStringLiteral("Wasser Fixkosten: Menge=1, Betrag aus MG-Soll "), QStringLiteral("Vorschuss Wasser für"),
            QStringLiteral("Wasserverbrauch: Menge "),
            QStringLiteral("Kein korrekter Abrechnungszeitraum für Wasser eingegeben."),
            QStringLiteral("Kein korrekter Abrechnungszeitraum für Wasser und Abrechnungsjahr eingegeben,")};
}

// Electricity shows its unit prices with four decimals, water with two.
int priceDecimals(Medium medium) { return medium == Medium::Electricity ? 4 : 2; }

} // namespace

// For example 9320 and 8300 are true, 8400 is false, and ids outside 8000–9999 are false even when
// the offset matches.
bool IsMeteredConsumption(int idKa)
{
    const int kind = idKa - (idKa >= 9000 ? 9000 : 8000);
    return idKa >= 8000 && idKa < 10000 && (kind == kConsumption || kind == kVacant);
}

QString NegativeLossQuestion()
{
    return QStringLiteral("Berechneter Schwund wäre negativ.\nÜberprüfen Sie Ihre Eingaben,\n"
                          "(Datum Ablesg. f. Zähler u. Hauptzähler, Ablesezeitraum usw.)\n"
                          "der Schwund wird auf 0 gesetzt.\nWeiter (dann keine weitere Warnung)?");
}

MediaChargeComputation::MediaChargeComputation(MediaChargeData& data, int idVe, int year, MediaSettings electricity,
                                             MediaSettings water)
    : m_data(data), m_idVe(idVe), m_year(year), m_electricity(std::move(electricity)), m_water(std::move(water))
{
}

// Checks the range and the offset within it: 8510 and 9600 pass, 9100 and 10300 do not.
bool MediaChargeComputation::handles(int idKa)
{
    if (idKa < 8000 || idKa >= 10000)
        return false;
    switch (idKa % 1000) {
    case kFlat: case kFixed: case kConsumption: case kVacant: case kAdvance:
    case kLossShare: case kLossPerPlot: case kLossFlat: case kCredit:
        return true;
    default:
        return false;
    }
}

// Gives no check of the range: any id below 9000 counts as electricity, so callers test handles
// first.
Medium MediaChargeComputation::mediumOf(int idKa)
{
    return idKa < 9000 ? Medium::Electricity : Medium::Water;
}

const MediaSettings& MediaChargeComputation::settings(Medium medium) const
{
    return medium == Medium::Electricity ? m_electricity : m_water;
}

// Cached per medium with a leading blank so it can be appended straight after a number; kWh or m³
// are used when the consumption cost type has no unit.
QString MediaChargeComputation::unit(Medium medium)
{
    auto found = m_units.find(medium);
    if (found == m_units.end()) {
        QString text = m_data.consumptionUnit(medium).trimmed();
        if (text.isEmpty())
            text = medium == Medium::Electricity ? QStringLiteral("kWh") : QStringLiteral("m³");
        found = m_units.emplace(medium, QLatin1Char(' ') + text).first;
    }
    return found->second;
}

Money MediaChargeComputation::price(const MediaChargeRequest& request, int idKa, MediaChargeResult& result)
{
    // A missing member price counts as 0, and a zero price only adds a protocol line; because it
    // is called per meter, that line can repeat within one plot.
    const Money value = m_data.memberPrice(request.idMg, idKa, m_year).value_or(Money()).rounded(4);
    if (value.isZero())
        result.protocol << QStringLiteral("Preis fehlt für Kostenart %1, Jahr: %2 bei Mitglied: %3")
                               .arg(idKa)
                               .arg(m_year)
                               .arg(request.idMg);
    return value;
}

MediaChargeResult MediaChargeComputation::computeMember(const MediaChargeRequest& request)
{
    MediaChargeResult result;
    // An unhandled cost type gives an empty result with outcome Done, so the caller writes nothing
    // for it.
    if (!handles(request.idKa))
        return result;
    const Medium medium = mediumOf(request.idKa);
    const int kind = request.idKa - baseOf(medium);
    // The vacant plots' consumption goes to the club's "V" member; the plots are the club's own.
    const std::vector<MediaPlot> plots =
        kind == kVacant ? m_data.vacantPlots(medium, m_idVe) : m_data.memberPlots(medium, request.idMg);
    // Stops at the first plot that returns false; that plot's outcome and message stay in the
    // result and later plots are not computed.
    for (const MediaPlot& plot : plots) {
        if (!computePlot(request, plot, result))
            break;
    }
    return result;
}

// Sums the consumption of the meter's open readings and builds the attachment; the "Keine offenen"
// header is used only for a meter in use without readings, and a retired meter without readings
// keeps the plain header.
Money MediaChargeComputation::readings(Medium medium, int idPz, const PlotMeter& meter, QString& attachment)
{
    const MediaSettings& s = settings(medium);
    const std::vector<MeterReading> list = m_data.openReadings(medium, idPz, meter.meter, s.periodFrom, s.periodTo);
    const QString header = QStringLiteral("Ablesungen für Zähler: ") + meter.meter;
    attachment = list.empty() && meter.inUse ? QStringLiteral("Keine offenen ") + header + QStringLiteral(" im Zeitraum")
                                             : header;
    const QString u = unit(medium);
    Money sum;
    for (const MeterReading& reading : list) {
        sum += reading.consumption;
        attachment += NL + QLatin1Char(' ') + date(reading.date) + QStringLiteral("  Stand alt/neu: ") + TAB
                      + grouped(reading.before) + u + QLatin1Char(' ') + TAB + grouped(reading.after) + u;
    }
    return sum;
}

bool MediaChargeComputation::computePlot(const MediaChargeRequest& request, const MediaPlot& plot,
                                        MediaChargeResult& result)
{
    const Medium medium = mediumOf(request.idKa);
    const int base = baseOf(medium);
    const int kind = request.idKa - base;
    const MediaSettings& s = settings(medium);
    const Texts texts = textsOf(medium);
    const int pd = priceDecimals(medium);
    const QString u = unit(medium);

    const auto row = [&](const QString& garden, const QString& addition, const QString& meter, Money quantity,
                         Money unitPrice, const QString& attachment) {
        result.rows.push_back({request.idKa, plot.idPz, garden, addition, meter, quantity, unitPrice, attachment});
    };

    // Flat and fixed charges need no meters: one row per plot with quantity 1 and the member's
    // price.
    if (kind == kFlat || kind == kFixed) {
        result.replacedPlots.push_back(plot.idPz);
        const Money p = price(request, request.idKa, result);
        result.protocol << (kind == kFlat ? texts.flat : texts.fixed) + plain(p);
        row(plot.garden, plot.addition, {}, Money::fromInt(1), p, {});
        return true;
    }

    const std::vector<PlotMeter> meters = m_data.plotMeters(medium, plot.idPz);
    // A plot without meters gets no row and is not added to replacedPlots, so its open charges
    // remain.
    if (meters.empty())
        return true;
    // Only kinds that read readings or sums of the period require one; advance, credit and the
    // flat loss go on without it.
    if ((kind == kConsumption || kind == kVacant || kind == kLossShare || kind == kLossPerPlot) && !s.hasPeriod()) {
        const bool loss = kind == kLossShare || kind == kLossPerPlot;
        result.outcome = MediaChargeResult::Outcome::Stopped;
        result.message = loss ? texts.noPeriodLoss + NL + QStringLiteral("Wird für Schwundberechnung  jedoch benötigt, "
                                                                         "deshalb jetzt Abbruch.")
                              : texts.noPeriodConsumption + NL + QStringLiteral("deshalb jetzt Abbruch.");
        result.message += NL + QStringLiteral("Bitte eingeben bei: Verein-Abrechnung-Abrechnungseinstellungen ");
        return false;
    }

    // The plot's rows are computed anew: whatever the run writes replaces its open charges,
    // in the same transaction.
    result.replacedPlots.push_back(plot.idPz);

    Money advanceSum;
    QString advanceText = texts.advance + NL;
    bool lossWritten = false;
    for (const PlotMeter& meter : meters) {
        result.protocol << QStringLiteral("Berechnung Zähler: ") + meter.meter + QStringLiteral(" Garten: ") + meter.garden
                               + QLatin1Char(' ') + meter.addition;
        switch (kind) {
        case kCredit: {
            // Quantity −1 turns the meter's credit into a negative amount.
            const Money p = meter.credit.rounded(4);
            row(meter.garden, meter.addition, meter.meter, Money::fromInt(-1), p,
                QStringLiteral("  Guthaben für Zähler: ") + meter.meter + QStringLiteral("    Betrag: ") + plain(p)
                    + QStringLiteral(" €"));
            result.protocol << QStringLiteral("Guthaben: Menge -1, Betrag vom Zähler ") + plain(p) + QStringLiteral(" €");
            break;
        }
        case kConsumption:
        case kVacant: {
            QString attachment;
            const Money consumption = readings(medium, plot.idPz, meter, attachment);
            const Money p = price(request, request.idKa, result);
            // For the vacant kind the quantity is 0 unless the member is the club's "V" member.
            const bool charged = kind == kConsumption || request.memberStatus == QStringLiteral("V");
            const Money quantity = charged ? consumption : Money();
            // A zero quantity writes no row; the meter's zero readings are closed instead.
            if (!quantity.isZero())
                row(meter.garden, meter.addition, meter.meter, quantity, p, attachment);
            else
                result.closedReadings.push_back({plot.idPz, meter.meter});
            result.protocol << texts.consumption + plain(quantity) + QStringLiteral(" aus Ablesungszeitraum ")
                                   + date(s.periodFrom) + QStringLiteral(" - ") + date(s.periodTo)
                                   + QStringLiteral(", Betrag aus MG-Soll ") + plain(p, pd);
            break;
        }
        case kAdvance: {
            const Money p = price(request, request.idKa, result);
            Money basis;
            // Mode "B" bases the advance on the last invoiced consumption of the same medium's
            // consumption cost type; every other mode sums the meter's open readings.
            if (s.advanceMode == QStringLiteral("B")) {
                basis = m_data.lastInvoicedConsumption(base + kConsumption, plot.idPz, meter.meter).value_or(Money());
                result.protocol << QStringLiteral("Letzter Gesamtverbrauch (letzte Rechnung): ") + plain(basis) + u
                                       + QStringLiteral(", Betrag aus MG-Soll ") + plain(p, pd) + QStringLiteral(" €");
                advanceText += QStringLiteral("Zähler ") + meter.meter
                               + QStringLiteral(": Letzter Gesamtverbrauch (letzte Rechnung): ") + grouped(basis) + u
                               + QStringLiteral(", ") + NL;
            } else {
                QString ignored;
                basis = readings(medium, plot.idPz, meter, ignored);
                result.protocol << QStringLiteral("Basisverbrauch: (nicht abgerechnet): ") + plain(basis)
                                       + QStringLiteral(" , Betrag aus MG-Soll ") + plain(p, pd);
                // The attachment lists a meter only with a positive basis, or with a zero basis
                // while in use.
                if (basis > Money() || (basis.isZero() && meter.inUse))
                    advanceText += QStringLiteral("Zähler ") + meter.meter + QStringLiteral(": Letzter Gesamtverbrauch: ")
                                   + grouped(basis) + u + QStringLiteral(", ") + NL;
            }
            result.protocol << QStringLiteral("Vorschuss Prozentsatz ") + plain(Money::fromInt(s.advancePercent));
            result.protocol << QStringLiteral("Vorschuss prozentual x Preis pro Einheit ")
                                   + plain(exactAdvance(basis, p, s.advancePercent).roundedToCents());
            // Sums the per-meter advances already cut to whole units, so two meters with 52.5 and
            // 10.9 give 62, not 63.4.
            advanceSum += wholeAdvance(basis, p, s.advancePercent);
            break;
        }
        case kLossShare:
        case kLossPerPlot:
        case kLossFlat:
            // One loss row per plot, at its first meter.
            if (!lossWritten) {
                lossWritten = true;
                if (!computeLoss(request, kind, meter, plot.idPz, result))
                    return false;
            }
            break;
        default:
            break;
        }
    }

    // One advance row per plot with quantity 1 and the summed advance as the unit price; without
    // an advance meter no row is written, although the plot's open charges are still replaced.
    if (kind == kAdvance) {
        const QString meter = m_data.advanceMeter(medium, plot.idPz);
        if (!meter.isEmpty()) {
            const Money p = price(request, request.idKa, result);
            const QString attachment = advanceText + QStringLiteral(" davon ")
                                       + plain(Money::fromInt(s.advancePercent)) + QStringLiteral(" % €")
                                       + QStringLiteral(" (gerundet) zum Einzelbetrag ") + plain(p, pd)
                                       + QStringLiteral(" €") + NL
                                       + QStringLiteral(" Vorschuss für alle Zähler der Parzelle ") + plain(advanceSum)
                                       + QStringLiteral(" €");
            row(plot.garden, plot.addition, meter, Money::fromInt(1), advanceSum, attachment);
        }
    }
    return true;
}

// The first call per medium reads the sums, builds warnings and protocol lines and caches them;
// later calls return the same object, so every plot shares one loss.
const MediaChargeComputation::ClubLoss& MediaChargeComputation::clubLoss(Medium medium, int base)
{
    auto found = m_clubLoss.find(medium);
    if (found != m_clubLoss.end())
        return found->second;

    const MediaSettings& s = settings(medium);
    ClubLoss loss;
    loss.subTotal = m_data.subMeterTotal(medium, m_idVe, s.periodFrom, s.periodTo);
    const LossPreset preset = m_data.lossPreset(medium, m_idVe, m_year);
    QStringList source;
    // With an ambiguous preset the main total stays 0 unless main meters supply it below.
    if (preset.ambiguous) {
        loss.warnings << QStringLiteral("Abfrage mehrdeutig!");
        loss.protocol << QStringLiteral("Abfrage mehrdeutig! (Schwundvorgaben %1, %2 und %3 des Vereins)")
                             .arg(base + kLossShare)
                             .arg(base + kLossPerPlot)
                             .arg(base + kLossFlat);
    } else if (preset.found) {
        loss.mainTotal = preset.total;
        source = {QStringLiteral(" Gesamtverbrauch (manuell bei VE eingegeben) : ") + plain(preset.total)};
    }
    // The main-meter setting overrides any preset, and its source line replaces the preset's.
    if (s.totalFromMainMeters) {
        loss.fromMainMeters = true;
        loss.mainTotal = m_data.mainMeterTotal(medium, m_idVe, s.periodFrom, s.periodTo).value_or(Money());
        source = {QStringLiteral(" Gesamtverbrauch aus Hauptzählern: ") + plain(loss.mainTotal)};
    }
    loss.protocol << source;
    // Both totals are rounded to cents before subtracting; for example main 10 500.00 and
    // sub-meters 10 123.40 give a loss of 376.60, and a sub-meter total above the main total gives
    // a negative loss.
    loss.loss = loss.mainTotal.roundedToCents() - loss.subTotal.roundedToCents();
    return m_clubLoss.emplace(medium, loss).first->second;
}

bool MediaChargeComputation::computeLoss(const MediaChargeRequest& request, int kind, const PlotMeter& meter, int idPz,
                                        MediaChargeResult& result)
{
    const Medium medium = mediumOf(request.idKa);
    const int base = baseOf(medium);
    const MediaSettings& s = settings(medium);
    const QString u = unit(medium);
    const int pd = priceDecimals(medium);
    const ClubLoss& club = clubLoss(medium, base);
    // The club's warnings are added once per result, though every plot computes its loss.
    for (const QString& warning : club.warnings) {
        if (!result.warnings.contains(warning))
            result.warnings << warning;
    }
    result.protocol << club.protocol;

    Money loss = club.loss;
    result.protocol << QStringLiteral("Schwundberechn., Gesamtverbr. lt. Zähler: ") + plain(club.subTotal) + u;
    result.protocol << QStringLiteral("Schwundberechn., Zeitraum von ") + date(s.periodFrom) + QStringLiteral(" bis ")
                           + date(s.periodTo);
    result.protocol << QStringLiteral("Schwundberechn., Gesamtverbrauch ") + plain(club.mainTotal) + u;
    result.protocol << (club.fromMainMeters ? QStringLiteral("Gesamtverbrauch ü. Hauptzähler")
                                            : QStringLiteral("Gesamtverbrauch aus manuellen Vereinsvorgaben"));
    if (medium == Medium::Electricity)
        result.protocol << QStringLiteral("Schwundberechn., Schwund: ") + plain(loss);

    // The flat loss does not depend on the loss figure and never asks; once accepted, the other
    // kinds use a loss of 0.
    if (loss < Money() && kind != kLossFlat) {
        if (!m_negativeLossAccepted) {
            result.outcome = MediaChargeResult::Outcome::NegativeLoss;
            return false;
        }
        // Accepted for the run: the plot's loss row is written with 0 in place of the one
        // it replaces.
        loss = Money();
    }

    const Money p = price(request, request.idKa, result);
    Money quantity;
    QString attachment;
    const QString lossLines = QStringLiteral(" Verbr. lt. HZ:              ") + TAB + TAB + TAB + grouped(club.mainTotal) + u
                              + NL + QStringLiteral(" Verbr. lt. UZ:              ") + TAB + TAB + TAB
                              + grouped(club.subTotal) + u + NL + QStringLiteral(" Schwund gesamt:             ") + TAB
                              + TAB + grouped(loss) + u + NL;
    if (kind == kLossFlat) {
        result.protocol << QStringLiteral("Schwundberechn., Betrag aus MG-Soll ") + plain(p, pd);
        result.protocol << QStringLiteral("Schwundberechn. pauschal pro Parzelle");
        quantity = Money::fromInt(1);
        attachment = QStringLiteral(" Schwundbetrag pauschal pro Parzelle mit Anschluss");
    } else if (kind == kLossPerPlot) {
        result.protocol << QStringLiteral("Schwundberechn., Betrag aus MG-Soll ") + plain(p, pd);
        // The connected-plot count is read once per medium and cached.
        auto count = m_connectedPlots.find(medium);
        if (count == m_connectedPlots.end())
            count = m_connectedPlots.emplace(medium, m_data.connectedPlots(medium, m_idVe)).first;
        const int n = count->second;
        result.protocol << QStringLiteral("Schwundberechn. pro Parzelle, Anzahl Parz. ") + QString::number(n);
        // With no connected plots the quantity stays 0 and the attachment stays empty.
        if (n > 0) {
            // For example a loss of 376.60 spread over 40 plots gives 9.415 before Money's
            // rounding.
            quantity = loss.dividedBy(n);
            attachment = lossLines + QStringLiteral(" Anzahl Parzellen mit Anschluss: ") + TAB
                         + grouped(Money::fromInt(n), 0) + QLatin1Char(' ') + NL + QStringLiteral(" Schwund anteilig: ")
                         + TAB + TAB + TAB + grouped(quantity) + u;
        }
    } else {
        const Money plotUse = m_data.plotConsumption(medium, m_idVe, idPz, s.periodFrom, s.periodTo);
        // The quantity is plot use × loss / sub-meter total; with 250 of 10 000 and a loss of 400
        // that gives 10, and the share 2.5 %.
        if (plotUse > Money() && loss > Money()) {
            result.protocol << QStringLiteral("Schwundberechn., Betrag aus MG-Soll ") + plain(p, pd);
            result.protocol << QStringLiteral("Schwundberechn. Verbrauch f. Parz. ") + plain(plotUse);
            Money share;
            // A sub-meter total of 0 leaves quantity and share at 0.
            if (club.subTotal > Money()) {
                quantity = Money::fromUnits(
                    divideRounded(__int128(plotUse.units()) * loss.units(), club.subTotal.units()));
                share = Money::fromUnits(
                    divideRounded(__int128(plotUse.units()) * 100 * Money::UnitsPerOne, club.subTotal.units()));
            }
            attachment = lossLines + QStringLiteral(" Verbrauch in dieser Parzelle: ") + TAB + TAB + grouped(plotUse) + u
                         + NL + QStringLiteral(" das sind ") + grouped(share) + QStringLiteral(" %")
                         + QStringLiteral(" des Gesamtverbrauch lt. UZ") + NL + QStringLiteral(" Schwund: anteilig: ")
                         + TAB + TAB + TAB + grouped(quantity) + u;
        } else {
            // Without plot consumption or a positive loss, the row is still written with quantity
            // 0.
            result.protocol << QStringLiteral("Kein Verbrauch auf aktiven Zählern im Auswertezeitraum");
            // The club's figures explain the 0; the list of every reading of the club would not.
            attachment = lossLines.chopped(NL.size());
        }
    }
    // Every loss kind ends in one row for the plot, even with quantity 0, so the replaced loss
    // charge is always written again.
    result.rows.push_back({request.idKa, idPz, meter.garden, meter.addition, meter.meter, quantity, p, attachment});
    return true;
}

} // namespace qel::charges
