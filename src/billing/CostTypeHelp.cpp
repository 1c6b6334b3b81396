/*
 * Builds the help lines the charge-row dialogs show for a cost type. CostTypeHelpLines picks
 * clubHelp or federationHelp by level. Each is a switch over the id that falls back to a generic
 * text for ids in the user range and to an empty list otherwise. The small helpers turn UTF-8
 * literals into strings and append the shared quantity line Q. Finally every EBETRAG and BMENGE in
 * the chosen lines is replaced by that column's title.
 */
#include "billing/CostTypeHelp.h"

#include "billing/CostTypes.h"

#include "foundation/grid/ColumnTitles.h"

namespace qel {

namespace {

// The quantity line most texts end with.
const QString Q = QStringLiteral("BMENGE = wird automatisch gesetzt");

// Q followed by the tail, so a line reads "BMENGE = wird automatisch gesetzt, je nach Status"
// before the field names are retitled. The 5000 texts get " muss hier 0 sein!" appended the same
// way.
QString q(const char* tail)
{
    return Q + QString::fromUtf8(tail);
}

QStringList lines(std::initializer_list<QString> items)
{
    return QStringList(items);
}

// Read as UTF-8 so the umlauts and "²" in the literals keep their characters.
QString t(const char* text)
{
    return QString::fromUtf8(text);
}

// Ten blanks, the width of "EBETRAG = ", indent a continuation line under the value text. After
// retitling, the caption may be wider than that.
const QString TenBlanks = QString(10, QLatin1Char(' '));

// The text shared by 2510 to 2550 on both levels: such a row only holds a place, and its values
// come from the plot data and the insurance conditions. It holds one empty line before the two
// "automatisch" lines.
QStringList arbourPart()
{
    return lines({t("Nur Platzhalterfunktion."), t("Die konkreten Werte kommen von den Parzellendaten und"),
                  t("den hinterlegten Versicherungsbedingungen für LV"), QString(),
                  t("EBETRAG = wird automatisch gesetzt"), Q});
}

// Given to ids in the user range that no case of the switch matched.
QStringList ownCostType()
{
    return lines({t("Anwenderdefinierte, eigene Kostenart."), t("Berechnung wird durch das Feld Berechnungsart"),
                  t("oben gesteuert")});
}

// Several ids share one text by falling through case labels. For example, 1020, 1120 and 1220 all
// get the per-m² text, and 8500, 8510, 9500 and 9510 all get the loss text. An id with no case and
// outside the user range gets an empty list.
QStringList clubHelp(int id)
{
    switch (id) {
    case 1000: return lines({t("EBETRAG = Jahresbeitrag Verband f. aktive Mitglieder"), q(", je nach Status")});
    case 1001: return lines({t("EBETRAG = Jahresbeitrag Verband f. aktive Mitglieder pro Parzelle")});
    case 1010: return lines({t("EBETRAG = Jahresbeitrag Verein f. aktive Mitglieder"), q(", je nach Status")});
    case 1020:
    case 1120:
    case 1220: return lines({t("EBETRAG = Beitrag pro m² Parzellenfläche"), q(", automatisch")});
    case 1100: return lines({t("EBETRAG = Jahresbeitrag Verband f. passive Mitglieder"), q(", je nach Status")});
    case 1110: return lines({t("EBETRAG = Jahresbeitrag Verein f. passive Mitglieder"), q(", je nach Status")});
    case 1200: return lines({t("EBETRAG = Jahresbeitrag Verband f. Ehren-Mitglieder"), q(", je nach Status")});
    case 1210: return lines({t("EBETRAG = Jahresbeitrag Verein f. Ehren-Mitglieder"), q(", je nach Status")});
    case 1300: return lines({t("EBETRAG = Aufnahmegebühr "), q(", manuell setzen")});
    case 2000:
    case 2200:
    case 2400: return lines({t("EBETRAG = Einzelpreis der Versicherung"), q(", manuell setzen")});
    case 2300:
        return lines({t("EBETRAG = Einzelpreis des Anteiles an der"), t("Kollektivversicherung"), q(", manuell setzen")});
    // The only club text that asks the user to switch off the other insurance cost types, since
    // 2500 bills the insurance as one sum.
    case 2500:
        return lines({t("Alternative zur detaillierten Berechnung."),
                      t("Deaktivieren Sie bitte die anderen Kostenarten für LV"),
                      t("EBETRAG = Summe ohne Aufschlüsselung,"), t("wird aus Versicherungsdaten berechnet"),
                      q(", manuell setzen")});
    case 2510:
    case 2520:
    case 2530:
    case 2540:
    case 2550: return arbourPart();
    case 4000:
    case 4100: return lines({t("EBETRAG = wird automatisch gesetzt"), Q});
    case 4050:
        return lines({t("EBETRAG = wird automatisch gesetzt (verlangt "), t("Eintragung in Abrechnungseinstellung) oder Betrag"),
                      t("der GSA, der vom Finanzamt verlangt wird."), Q});
    case 5000:
        return lines({t("Nur Platzhalterfunktion."), t("Wenn Durchschnittspacht berechnet wird,"),
                      t("dann hier bitte in EBETRAG m²-Preis eingeben, ansonsten:"), t("EBETRAG = wird automatisch gesetzt"),
                      q(" muss hier 0 sein!")});
    case 5200:
        return lines({t("Nur Platzhalterfunktion."), t("EBETRAG = "), t(" automatisch bei flurstücksbez. Abrechnungsmodus,"),
                      t(" ansonst. Pauschalpacht (Durchschnitt pro m²) eingeben"), Q});
    case 6000:
        return lines({t("EBETRAG = Einzelpreis der Umlage"), t("Wenn Umlage abhängig von der Parzellenfläche berechnet"),
                      t("werden soll, geben Sie bitte bei Bezugsmenge als ME m² an."),
                      t("Die Menge (Anzahl m²) wird dann automatisch eingesetzt."), t("Ansonsten geben Sie eine Menge ein.")});
    case 6100: return lines({t("EBETRAG = Einzelpreis für eine Ausgabe (Einzelexemplar)"), Q});
    case 6200:
    case 6210: return lines({t("EBETRAG = Mahngebühr")});
    case 6300: return lines({t("EBETRAG = Preis für fehlende Stunden"), Q});
    // The price line is followed by two lines that tell apart a price of 0 and a price above 0.
    case 6400:
        return lines({t("EBETRAG = Preis für überzählige Stunden"), t("wenn  0: Umbuchung auf Folgejahr"),
                      t("wenn >0: Vergütung zum EBETRAG"), Q});
    case 7000: return lines({t("EBETRAG = wird automatisch gesetzt"), Q});
    case 8000:
    case 9000:
        return lines({t("EBETRAG = Pauschalpreis, für alle gleich"), TenBlanks + t("nicht verbrauchsabhängig"), Q});
    case 8200:
    case 9200: return lines({t("EBETRAG = Einzelpreis pro Anschluss, Grundgebühr"), Q});
    case 8300: return lines({t("EBETRAG = Einzelpreis pro verbrauchte kWh "), Q});
    case 8320:
        return lines({t("EBETRAG = Einzelpreis pro verbrauchte kWh "), t("ACHTUNG!"),
                      t("Zuweisung nur an Mitglieder mit Status = V"), Q});
    case 8400:
    case 9400: return lines({t("EBETRAG = Einzelpreis pro Verbrauchs-Einheit"), Q});
    case 8500:
    case 8510:
    case 9500:
    case 9510:
        return lines({t("EBETRAG = Einzelpreis pro Einheit für Schwundanteil"),
                      t("BMENGE = Gesamtmenge, die vom Lieferanten berechnet wurde"),
                      TenBlanks + t("0, wenn Abrechnung über HZ erfolgt")});
    case 8520:
    case 9520: return lines({t("EBETRAG = Pauschalpreis pro Parzelle für Schwundanteil"), Q});
    case 8600:
    case 9600: return lines({t("EBETRAG = wird automatisch gesetzt"), Q});
    case 9300: return lines({t("EBETRAG = Einzelpreis pro verbrauchten m³"), Q});
    case 9320:
        return lines({t("EBETRAG = Einzelpreis pro verbrauchten m³"), t("ACHTUNG!"),
                      t("Zuweisung nur an Mitglieder mit Status = V"), Q});
    default:
        break;
    }
    // Checked only after the switch, so an id listed above keeps its own text even if it lies
    // within the user range.
    if (id >= FirstUserCostTypeId && id <= LastUserCostTypeId)
        return ownCostType();
    return {};
}

// The federation level knows fewer ids, and some mean something else here. For example, 2000 is
// the members' accident-insurance fee by status, while on the club level it is a manually set
// single price. 4000 and 4100 are set by hand here but automatically on the club level.
QStringList federationHelp(int id)
{
    switch (id) {
    case 1000: return lines({t("EBETRAG = Jahresbeitrag Verband f. aktive Mitgl."), q(", je nach Status")});
    case 1100: return lines({t("EBETRAG = Jahresbeitrag Verband f. passive Mitgl."), q(", je nach Status")});
    case 1200: return lines({t("EBETRAG = Jahresbeitrag Verband f. Ehren-Mitgl."), q(", je nach Status")});
    case 2000: return lines({t("EBETRAG = Jahresbeitrag f. Unfallversicherung der Mitgl."), q(", je nach Status")});
    case 2010:
        return lines({t("EBETRAG = Jahresbeitrag f. Kollekt.Unfallversicherung des Vereins"), q(", manuell setzen")});
    case 2200: return lines({t("EBETRAG = Jahresbeitrag f. Haftpfl.-Versicherung der Mitgl."), q(", manuell setzen")});
    case 2210:
        return lines({t("EBETRAG = Jahresbeitrag f. Vermögenssch.-Haftpfl.-Vers. des Vereins"), q(", manuell setzen")});
    case 2300:
        return lines({t("EBETRAG = Jahresbeitrag f. Rechtsschutzversicherung des Vereins"), q(", manuell setzen")});
    case 2510:
    case 2520:
    case 2530:
    case 2540:
    case 2550: return arbourPart();
    case 4000:
    case 4100:
        return lines({t("EBETRAG = Grundsteuer-Betrag, der dem Verein berechnet wird"), q(", manuell setzen")});
    case 5000:
        return lines({t("Nur Platzhalterfunktion."), t("Wenn Durchschnittspacht berechnet wird,"),
                      t("dann hier bitte in EBETRAG m²-Preis eingeben, ansonsten:"),
                      t("EBETRAG = wird automatisch aus Flurstücken übernommen"), q(" muss hier 0 sein!")});
    case 6000: return lines({t("EBETRAG = Einzelpreis der Umlage"), Q});
    case 6100: return lines({t("EBETRAG = Einzelpreis für eine Ausgabe (Einzelexemplar)"), Q});
    case 6200:
    case 6210: return lines({t("EBETRAG = Mahngebühr")});
    case 7000: return lines({t("EBETRAG = Offener Betrag vom Vorjahr"), Q});
    case 8000:
    case 9000: return lines({t("EBETRAG = Pauschalpreis, muss vorgegeben werden"), Q});
    default:
        break;
    }
    if (id >= FirstUserCostTypeId && id <= LastUserCostTypeId)
        return ownCostType();
    return {};
}

} // namespace

// A level that is neither Club nor Federation gives an empty list, and no switch is consulted.
QStringList CostTypeHelpLines(const QString& level, int idKa)
{
    QStringList help = level == CostLevel::Club ? clubHelp(idKa)
                       : level == CostLevel::Federation ? federationHelp(idKa)
                                                        : QStringList();
    // The texts name the fields as the dialog captions them.
    for (QString& line : help)
        for (const char* field : {"EBETRAG", "BMENGE"})
            line.replace(QLatin1String(field), ColumnTitleOf(QStringLiteral("T_MG_SOLL"), QLatin1String(field)));
    return help;
}

} // namespace qel
