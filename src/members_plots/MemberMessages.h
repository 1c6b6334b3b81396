/*
 * Holds the fixed texts the member windows show as inline QString constants, so every translation
 * unit shares one definition, plus one function that fills a club key and a member name into its
 * text. The embedded "\n" sequences are the line breaks of the message box.
 */
#pragma once

#include <QString>

// The texts the member windows show, in one place: the windows and their tests use the same.
namespace qel::MemberMessages {

inline const QString PlotHeld = QStringLiteral(
    "Mitglied besitzt noch Parzelle. \nArchivierung nicht möglich,\nbitte geben Sie erst die Parzelle frei");
inline const QString StatusVOnce = QStringLiteral("Status V darf nur einmal vergeben werden");
// Ends in a question, so it serves as the yes/no prompt before an archived member is deleted
// completely; the other texts ending in "?" are prompts in the same way.
inline const QString CompleteDeletion = QStringLiteral(
    "Das komplette Löschen von Mitgliedern wird nicht empfohlen!\nWenn Sie archivierte Mitglieder löschen, können\n"
    "Inkonsistenzen in abhängigen Datensätzen wie z.B.\nRechnungen, Pachtjournalen usw. die Folge sein.\n"
    "Weiter mit Löschen ?");
// Asked once before the per-member checks of the navigator's delete over the marked rows.
inline const QString DeleteMarked = QStringLiteral("Alle markierten Mitglieder löschen ?");
inline const QString AutoMnrAllClubs = QStringLiteral(
    "Automat. Mitgliedernummer kann hier nicht \nvereinsspezifisch vergeben werden. \n"
    "Nutzen Sie besser die Vereinsmaske für neue Mitglieder.");
inline const QString IbanForMarked = QStringLiteral(
    "Bei allen markierten Mitgliedern wird die IBAN und ggf. auch die BIC\n"
    "durch aus BLZ und KTO ermittelte Daten ohne Nachfrage ersetzt\nAusführen?");
// A confirmation text: it is asked only when the member has open invoices, and answering no keeps
// the member.
inline const QString OpenInvoices = QStringLiteral(
    "Für das Mitglied gibt es noch offene Rechnungen.\nWenn Sie das Mitglied löschen, können diese \n"
    "Rechnungen evtl. nicht korrekt verarbeitet werden,\nda die zugrundeliegenden Daten fehlen.\nTrotzdem löschen ?");
// Followed by the member key and PlotLeaseholder2.
inline const QString PlotLeaseholder1 = QStringLiteral("Das Mitglied mit der ID_MG=");
// Starts with a space because the member key is placed between PlotLeaseholder1 and this text,
// e.g. key 42 gives "...ID_MG=42 ist noch als Parzellenpächter eingetragen...".
inline const QString PlotLeaseholder2 =
    QStringLiteral(" ist noch als Parzellenpächter eingetragen.\nLöschen ist erst nach Freigabe der Parzelle(n) möglich");
inline const QString NameMissing = QStringLiteral("Bitte geben Sie den Namen des Mitglieds ein.");
inline const QString DirectDebitNeedsIban = QStringLiteral("Lastschrift erfordert IBAN ");
// The number check behind this text also counts archived members of the club, which is why the
// text names the archive.
inline const QString MnrExists = QStringLiteral(
    "MNR existiert schon (evtl. im Archiv)!\nDie MNR sollte eindeutig sein, bitte korrigieren Sie die MNR");
inline const QString SepaDateForAll = QStringLiteral("SEPA-Datum aller Mitglieder auf das nebenstehende Datum setzen?");
inline const QString DatasetNotSet = QStringLiteral("Dataset nicht gesetzt");
inline const QString ChooseClubFirst = QStringLiteral("Bitte wählen Sie vorher den gewünschten Verein");
inline const QString NothingSelected = QStringLiteral("Nichts ausgewählt!");
// A member whose club another seat deleted meanwhile; `member` is its journal head.
inline QString clubGone(int idVe, const QString& member)
{
    // %1 takes the club key and %2 the member text, in the order of the two arg calls.
    return QStringLiteral("Der Verein (ID_VE %1) ist inzwischen an einem anderen Arbeitsplatz gelöscht worden.\n"
                          "Das Mitglied %2 wird nicht gespeichert.").arg(idVe).arg(member);
}

} // namespace qel::MemberMessages
