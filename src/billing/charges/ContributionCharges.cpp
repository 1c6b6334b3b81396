// Charges computed from the member's data alone: contributions, collective and personal
// insurances, the levy by area, newspapers, open items and the club's own cost types.

#include "billing/charges/ChargeContext.h"

namespace qel::charges {

// Formats with a comma as the decimal separator, as the protocol lines expect.
QString fmt(Money value, int decimals) { return value.toString(decimals, QLatin1Char(',')); }
QString fmtGrouped(Money value, int decimals) { return value.toDisplayString(decimals); }

// Looks up the member's own price for the cost type and year, rounded to 4 decimals. A missing
// price is treated as zero. A zero price is logged as missing but still returned, so the row is
// computed with price 0.
Money ChargeContext::memberPrice(int ka) const
{
    const Money price = data.memberPrice(member.idMg, ka, record.jahr).value_or(Money()).rounded(4);
    if (price.isZero())
        log(QStringLiteral("Preis fehlt für Kostenart %1, Jahr: %2 bei Mitglied: %3").arg(ka).arg(record.jahr).arg(member.idMg));
    return price;
}

namespace {

// Writes the record once and returns a default RowOutcome. The {false, message} form is kept for
// aborting the computation.
RowOutcome writeOnce(ChargeContext& c)
{
    c.writer.write(c.record);
    return {};
}

// GetParzFlaeche: area and count of the member's physical plots.
std::pair<Money, int> physicalArea(const std::vector<PlotFacts>& plots)
{
    // Virtual plots add neither area nor count. Example: plots of 300 m², 250 m² and a virtual one
    // give {550, 2}.
    Money area;
    int count = 0;
    for (const PlotFacts& plot : plots) {
        if (plot.isVirtual())
            continue;
        area += plot.flaeche;
        ++count;
    }
    return {area, count};
}

// Ties one range of contribution cost-type ids to the member status it applies to and to the
// special ids within that range.
struct ContributionGroup {
    QString status;     // the status the contribution is for
    int exempted;       // the id computed for members exempt from contributions
    int perArea;        // the id per m² of each plot
    QString protocol;   // protocol of the contribution per member
};

// Example: id 1120 falls in the 1100 range, so it gets status "P", exempted id 1100 and per-area
// id 1120. Any id below 1100 gets group "A".
ContributionGroup groupOf(int id)
{
    if (id >= 1200)
        return {QStringLiteral("E"), 1200, 1220, QStringLiteral("Beitrag: Menge=1 f. Ehren-Mitgl., Betrag aus MG-Soll ")};
    if (id >= 1100)
        return {QStringLiteral("P"), 1100, 1120, QStringLiteral("Beitrag: Menge=1 f. pass. Mitgl., Betrag aus MG-Soll ")};
    return {QStringLiteral("A"), 1000, 1020, QStringLiteral("Beitrag: Menge=1 f. akt. Mitgl., Betrag aus MG-Soll ")};
}

} // namespace

RowOutcome computeContribution(ChargeContext& c)
{
    const int id = c.record.ka;
    const ContributionGroup group = groupOf(id);
    // Two ids are computed per plot: 1001 charges each plot once, and the group's per-area id
    // charges by the plot's area.
    const bool perPlot = id == 1001 || id == group.perArea;

    // Id 1001 is charged whatever the status. A member with bbefreit is charged nothing, except
    // for the group's exempted id, which such members still get.
    const bool wrongStatus = c.member.status != group.status && id != 1001;
    const bool exempt = c.member.bbefreit && id != group.exempted;
    if (wrongStatus || exempt) {
        c.record.bm = Money();
        if (!perPlot)
            return writeOnce(c);
        // A per-plot contribution that is not due sets every plot's row to 0, so that no row
        // computed earlier stays billed.
        const std::vector<PlotFacts> plots = c.data.plots(c.member.idMg, c.record.jahr);
        // Without plots a single zero row is written in place of the per-plot rows.
        if (plots.empty())
            return writeOnce(c);
        for (const PlotFacts& plot : plots) {
            // The text is restored from otxt before each plot, so each row starts from the
            // original text and not from the previous plot's.
            c.record.txt = c.record.otxt;
            c.record.setPlot(plot.idPz, plot.garten, plot.att);
            c.record.addPlot();
            c.record.bm = Money();
            c.writer.write(c.record);
        }
        return {};
    }

    // A flat contribution has quantity 1 and keeps the price already in the record.
    if (!perPlot) {
        c.record.bm = Money::fromInt(1);
        c.log(group.protocol + fmt(c.record.ep, 2));
        return writeOnce(c);
    }

    const std::vector<PlotFacts> plots = c.data.plots(c.member.idMg, c.record.jahr);
    // Without plots the row keeps the quantity and price it was read with.
    if (plots.empty())
        return writeOnce(c); // the row as read
    // Looked up once, outside the loop. If it is missing, the log gets one line and every plot row
    // is priced 0.
    const Money price = c.memberPrice(id);
    for (const PlotFacts& plot : plots) {
        c.record.txt = c.record.otxt;
        c.record.setPlot(plot.idPz, plot.garten, plot.att);
        c.record.addPlot();
        // Every plot the data source returns is billed here, virtual ones included. Example: for
        // the per-area id, a 320 m² plot with price 0.15 gets bm 320 and ep 0.15. For 1001 it gets
        // bm 1.
        c.record.bm = id == 1001 ? Money::fromInt(1) : plot.flaeche;
        c.record.ep = price;
        c.log(QStringLiteral("Beitrag für Garten %1 %2 Fläche %3  %4")
                  .arg(c.record.garten, c.record.att, fmt(c.record.bm, 2), fmt(c.record.ep, 2)));
        c.writer.write(c.record);
    }
    return {};
}

RowOutcome computePersonalInsurance(ChargeContext& c)
{
    const int id = c.record.ka;
    // The collective insurances 1300 and 2300 always have quantity 1. The row is written before
    // the protocol line.
    if (id == 1300 || id == 2300) {
        c.record.bm = Money::fromInt(1);
        c.writer.write(c.record);
        c.log(QStringLiteral("Kollektivvers: Menge=1, Betrag aus MG-Soll ") + fmt(c.record.ep, 2));
        return {};
    }
    bool insured = false;
    QString line;
    if (id == 2000) {
        insured = c.member.unfallv;
        line = QStringLiteral("Unfallvers: Menge=1 wenn Mitgl. UV hat, Betrag aus MG-Soll ");
    } else if (id == 2200) {
        insured = c.member.haftpflichtv;
        line = QStringLiteral("Haftpfl.vers: Menge=1 wenn Mitgl. HV hat, Betrag aus MG-Soll ");
    } else {
        insured = c.member.rechtsschutzv;
        line = QStringLiteral("Rechtsschutzvers: Menge=1 wenn Mitgl. RV hat, Betrag aus MG-Soll ");
    }
    c.record.bm = insured ? Money::fromInt(1) : Money();
    c.log(line + fmt(c.record.ep, 2));
    return writeOnce(c);
}

RowOutcome computeAreaLevy(ChargeContext& c)
{
    // Only a unit of m² (trimmed, case-insensitive) replaces the quantity by the physical plot
    // area. Other units keep the quantity as read. Example: plots of 300 and 250 m² give bm 550
    // and the text for 2 plots.
    if (c.record.me.trimmed().toUpper() == QStringLiteral("M²")) {
        const auto [area, count] = physicalArea(c.data.plots(c.member.idMg, c.record.jahr));
        c.record.bm = area;
        c.record.zusatz = count >= 2 ? QStringLiteral("Umlage für Gesamtfläche von %1 Parzellen ").arg(count)
                                     : QStringLiteral("Umlage entsprechend der Parzellenfläche");
    }
    c.log(QStringLiteral("Flächenbez. Umlage: Fläche Parz:%1, Betrag aus MG-Soll %2").arg(fmt(c.record.bm, 2), fmt(c.record.ep, 2)));
    return writeOnce(c);
}

RowOutcome computeNewspapers(ChargeContext& c)
{
    // The quantity is the newspaper count. A member with zbefreit keeps that quantity but gets
    // price 0 and the note.
    c.record.bm = Money::fromInt(c.data.newspaperCount(c.idVe, c.record.jahr, c.member.idMg));
    if (c.member.zbefreit) {
        c.record.zusatz = QStringLiteral("(zahlungsbefreit)");
        c.record.ep = Money();
    }
    c.log(QStringLiteral("Zeitungen: Anzahl in %1 %2, Betrag aus MG-Soll %3")
              .arg(c.record.jahr).arg(fmt(c.record.bm, 2), fmt(c.record.ep, 2)));
    return writeOnce(c);
}

RowOutcome computeOpenItems(ChargeContext& c)
{
    c.record.bm = Money::fromInt(1);
    // A member with no open items gets zero, so the row bills nothing.
    c.record.ep = c.data.openAmount(c.idVe, c.record.jahr, c.member.idMg).rounded(4);
    c.log(QStringLiteral("Offene Pos.: ") + fmt(c.record.ep, 2));
    return writeOnce(c);
}

RowOutcome computeOwnCostType(ChargeContext& c)
{
    const int id = c.record.ka;
    // Only user-defined cost types (typ "U") are computed here. Any other type aborts the run
    // without writing.
    if (c.row.typ.trimmed() != QStringLiteral("U"))
        return {false, QStringLiteral("Die ID_KA %1 ist unzulässig!\nDie Berechnung wird abgebrochen.").arg(id)};
    QString kind = c.row.berechnungsart;
    while (!kind.isEmpty() && kind.back().isSpace())
        kind.chop(1);
    // Without a calculation kind the row is still written as read before the run is aborted.
    if (kind.isEmpty()) {
        c.writer.write(c.record);
        return {false, QStringLiteral("ID_KA %1 bei Mitglied mit der ID_MG %2 kann nicht berechnet werden!\n"
                                      "Falls es eine userdefinierte ID_KA ist, so liegt sie außerhalb des zulässigen Bereichs,\n"
                                      "oder die Berechnungsart wurde nicht definiert  (s. auch Handbuch)\n"
                                      "Die Berechnung wird abgebrochen.").arg(id).arg(c.member.idMg)};
    }
    // Only the first letter, upper-cased, chooses the rule. S/W count plots with electricity or
    // water, L and A are per member, P/B count physical plots, G counts all plots, M takes the
    // physical area and E is flat. Any other letter writes the row unchanged.
    const QChar k = kind.at(0).toUpper();
    const QString price = fmt(c.record.ep, 2);
    const auto plotsOf = [&] { return c.data.plots(c.member.idMg, c.record.jahr); };
    // A count below 1 gives quantity 0 and leaves zusatz as it was.
    const auto perPlot = [&](int n, const QString& zusatz) {
        c.record.bm = n >= 1 ? Money::fromInt(n) : Money();
        if (n >= 1)
            c.record.zusatz = zusatz;
        c.log(QStringLiteral("Parzellenbez. Umlage: Anzahl Parz:%1, Betrag aus MG-Soll %2").arg(n).arg(price));
    };
    if (k == QLatin1Char('S') || k == QLatin1Char('W')) {
        int n = 0;
        for (const PlotFacts& plot : plotsOf())
            n += (k == QLatin1Char('S') ? plot.elt : plot.wasser) ? 1 : 0;
        perPlot(n, QStringLiteral("Berechnung für %1 Parzelle(n) mit %2").arg(n)
                       .arg(k == QLatin1Char('S') ? QStringLiteral("Stromanschluss") : QStringLiteral("Wasseranschluss")));
    } else if (k == QLatin1Char('L') || k == QLatin1Char('A')) {
        // Example: zahlart " lastschrift" trims and upper-cases to "L", so the member is not due
        // and gets bm 0. Kind A is due only when the e-mail address is blank.
        const bool due = k == QLatin1Char('L') ? c.member.zahlart.trimmed().left(1).toUpper() != QStringLiteral("L")
                                               : c.member.email.trimmed().isEmpty();
        c.record.bm = due ? Money::fromInt(1) : Money();
        if (due)
            c.record.zusatz = k == QLatin1Char('L') ? QStringLiteral("Berechnung für 1 Mitglieder ohne Lastschrifteinzug")
                                                    : QStringLiteral("Berechnung für 1 Mitglieder ohne EMailadresse");
        c.log(QStringLiteral("Mitgliederbez. Umlage: ") + price);
    } else if (k == QLatin1Char('P') || k == QLatin1Char('B')) {
        // Example: two physical plots and one virtual plot give n = 2, whereas kind G would count
        // 3.
        const int n = physicalArea(plotsOf()).second;
        perPlot(n, QStringLiteral("Berechnung für %1 Parzelle(n)").arg(n));
    } else if (k == QLatin1Char('G')) {
        const int n = int(plotsOf().size());
        perPlot(n, QStringLiteral("Berechnung für %1 Parzelle(n)").arg(n));
    } else if (k == QLatin1Char('M')) {
        const auto [area, count] = physicalArea(plotsOf());
        c.record.bm = area;
        // zusatz is set only for a non-zero area. Two or more plots name the plot count in front
        // of the total area.
        if (!area.isZero())
            c.record.zusatz = count >= 2 ? QStringLiteral("Für Gesamtfläche von %1 Parzellen , %2 m²").arg(count).arg(fmtGrouped(area, 1))
                                         : QStringLiteral("Entsprechend der Parzellenfläche von %1 m²").arg(fmtGrouped(area, 1));
        c.log(QStringLiteral("Flächenbez. Umlage: Fläche Parz:%1, Betrag aus MG-Soll %2").arg(fmt(c.record.bm, 2), price));
    } else if (k == QLatin1Char('E')) {
        c.record.bm = Money::fromInt(1);
        c.log(QStringLiteral(" Umlage f. Mitgl., Menge=1, Betrag aus MG-Soll ") + price);
    }
    return writeOnce(c);
}

} // namespace qel::charges
