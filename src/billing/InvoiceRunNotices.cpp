/*
 * Builds the German notice an invoice run shows for open charges it skipped at 0,00: a singular or
 * plural sentence, followed by advice on where the level's prices and quantities are entered.
 */
#include "billing/InvoiceRunNotices.h"

namespace qel {

QString ZeroAmountChargesNotice(InvoiceLevel level, int count)
{
    // A count of zero or less gives the empty string.
    if (count <= 0)
        return {};
    // Example: count 3 gives "3 offene Sollstellungen … wurden …", and count 1 gives the singular
    // sentence.
    const QString left = count == 1
                             ? QStringLiteral("1 offene Sollstellung mit dem Betrag 0,00 wurde nicht in Rechnung gestellt.")
                             : QStringLiteral("%1 offene Sollstellungen mit dem Betrag 0,00 wurden nicht in Rechnung gestellt.")
                                   .arg(count);
    // Member runs point to the club's price defaults; every other level gets the advice on the
    // federation's defaults and the clubs' billing bases.
    if (level == InvoiceLevel::Member)
        return left
            + QStringLiteral(" Ihre Beträge ergeben sich aus Menge mal Preis: die Preise aus den Vorgaben des Vereins "
                             "(Vereinsmaske, Seite „Mitglieder-Abrechnung“, „Vorgaben f. Mitglieder“), die Mengen aus den "
                             "Daten der Mitglieder. Fehlende Preise nennt das Berechnungsprotokoll; berechnen Sie die "
                             "Sollstellungen nach dem Eintragen neu.");
    return left
        + QStringLiteral(" Ihre Beträge ergeben sich aus Menge mal Preis der Sollpositionen der Vereine: aus den „Vorgaben "
                         "f. Vereine“ des Verbands oder aus den Abrechnungsgrundlagen der Vereine („Abrechnungsgrundlagen "
                         "der Vereine“ auf der Seite „Vereins-Abrechnung“), die „Für vorhandene Soll-Positionen Werte aus "
                         "Mitgliederdaten ermitteln“ übernimmt. Berechnen Sie die Sollstellungen nach dem Eintragen neu.");
}

} // namespace qel
