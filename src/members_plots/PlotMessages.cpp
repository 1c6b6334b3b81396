/*
 * Builds the German message texts that need a value filled in: a club name, a scope phrase, a
 * count, a list of plot numbers, a file path or a meter kind. Each function only formats text, and
 * the bulk questions take the scope phrase that ScopeOfClub or ScopeAllClubs gives.
 */
#include "members_plots/PlotMessages.h"

#include <QStringList>

namespace qel::PlotMessages {

QString NotAWholeNumber(const QString& text)
{
    return QStringLiteral("'%1' ist keine gültige ganze Zahl.").arg(text);
}

QString ScopeOfClub(const QString& clubName)
{
    // The name is trimmed, so a padded club name is quoted without its trailing blanks.
    return QStringLiteral("bei allen Parzellen des Vereins \"%1\"").arg(clubName.trimmed());
}

QString FreeAllQuestion(const QString& scope)
{
    return QStringLiteral("Es werden alle Pächterbezüge %1 gelöscht\n"
                          "d.h. diese Parzellen werden in den Status \"frei\" gesetzt,\n"
                          "die laufenden Pachtverhältnisse enden heute.\n"
                          "Die Funktion ist nicht umkehrbar!\nWeiter?")
        .arg(scope);
}

QString LastChangeQuestion(const QString& scope)
{
    return QStringLiteral("Das Datum des letzten Pächterwechsels wird %1\n"
                          "aus dem Pächterjournal neu gesetzt.\nWeiter?")
        .arg(scope);
}

QString FreeAllDone(int count)
{
    // Only a count of exactly 1 takes the singular; 0 and every other count read "%1 Parzellen".
    return count == 1 ? QStringLiteral("1 Parzelle wurde auf \"frei\" gesetzt.")
                      : QStringLiteral("%1 Parzellen wurden auf \"frei\" gesetzt.").arg(count);
}

QString LastChangeDone(int count)
{
    return count == 1 ? QStringLiteral("Bei 1 Parzelle wurde der letzte Pächterwechsel aktualisiert.")
                      : QStringLiteral("Bei %1 Parzellen wurde der letzte Pächterwechsel aktualisiert.").arg(count);
}

QString ReadingOrderWithoutDigits(const QStringList& plots)
{
    return QStringLiteral("Folgende Gartennummern enthalten keine Ziffern,\n"
                          "die Reihenfolge dieser Parzellen bleibt unverändert:\n")
         + plots.join(QStringLiteral(", "));
}

QString MeterSheetWarning(bool meters)
{
    QString text = QStringLiteral(
        "ACHTUNG!\nDie erzeugte Exporttabelle darf in ihrem Aufbau nicht geändert werden,\n"
        "wenn später die Daten wieder importiert werden sollen!\n"
        "Die Reihenfolge, Anzahl und Titel der Spalten darf also nicht geändert werden,\n"
        "ansonsten ist kein Import mehr möglich.");
    // Only with `meters` true is the paragraph about deactivated meters added, after a blank line.
    if (meters)
        text += QStringLiteral("\n\nBitte beachten Sie, wenn Sie Zähler über diesen Weg deaktivieren, "
                               "sind diese Zähler danach nicht mehr in Ableselisten verfügbar!");
    return text;
}

QString MeterSheetWritten(const QString& path)
{
    return QStringLiteral("Die Datei wurde gespeichert:\n%1").arg(path);
}

QString OpenReadings(QChar kind, const QString& what)
{
    // Any kind other than 'W' is named as electricity.
    const QString name = kind == u'W' ? QStringLiteral("Wasser") : QStringLiteral("Elektro");
    // `what` completes the sentence after "ist die", so the caller passes the rest of that
    // sentence.
    return QStringLiteral("Es sind noch offene ") + name + QStringLiteral("-Ablesungen vorhanden.\n")
         + QStringLiteral("Vor deren Abrechnung ist die ") + what;
}

} // namespace qel::PlotMessages
