/*
 * Builds the SQL text, report names and messages that the invoice form-set pages need.
 * FormSetLevel chooses between the federation table and the club table. FormSetTable and
 * FormSetOwnerField feed both select builders, and FormFileOfType picks the report prefix by the
 * same level. TrimFooterLines, CopiedFormSetName and PaymentTermConflict work only on the values
 * they are given. AppendFormSetCopy duplicates the current row of an open RecordSet and names the
 * copy through CopiedFormSetName. GiveClubStandardFormSets executes a stored procedure inside the
 * caller's transaction, so committing is left to that caller.
 */
#include "federation_clubs/FormSets.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QLocale>
#include <QStringList>

namespace qel {

QString FormSetTable(FormSetLevel level)
{
    return level == FormSetLevel::Federation ? QStringLiteral("T_VB_REFORM") : QStringLiteral("T_VE_REFORM");
}

QString FormSetOwnerField(FormSetLevel level)
{
    return level == FormSetLevel::Federation ? QStringLiteral("ID_VB") : QStringLiteral("ID_VE");
}

QString FormSetSql(FormSetLevel level)
{
    // The single placeholder takes the owner key. For example, the club level gives "select VF.*
    // from T_VE_REFORM VF where VF.ID_VE = ?".
    return QStringLiteral("select VF.* from %1 VF where VF.%2 = ?").arg(FormSetTable(level), FormSetOwnerField(level));
}

QString CurrentFormSql(FormSetLevel level, bool reminders)
{
    // A reminder name with an M1 and an M2 set is offered once.
    return QStringLiteral("select distinct FORMULAR from %1 where %2 and %3 = ? order by FORMULAR")
        .arg(FormSetTable(level), reminders ? QStringLiteral("TYP like 'M%'") : QStringLiteral("TYP = 'R'"),
             FormSetOwnerField(level));
}

QString FormFileOfType(FormSetLevel level, const QString& typ)
{
    const QString prefix = level == FormSetLevel::Federation ? QStringLiteral("VB_") : QStringLiteral("VE_");
    // The type is trimmed before the comparison, so a padded "R " still gives the invoice report.
    // M1, M2, an empty type or any other value gives the reminder report.
    return prefix + (typ.trimmed() == u"R" ? QStringLiteral("Rechnung") : QStringLiteral("Mahnung"));
}

QString TrimFooterLines(const QString& footer)
{
    if (footer.isEmpty())
        return footer;
    QString text = footer;
    // Windows line ends are folded to \n first, so that split yields one entry per line instead of
    // lines that end in a stray \r.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    auto blank = [](const QString& line) { return line.trimmed().isEmpty(); };
    if (lines.size() > 1) {
        while (!lines.isEmpty() && blank(lines.last()))
            lines.removeLast();
        // Leading blank lines are removed only when more than five lines remain after the trailing
        // ones are gone. So "\nA\nB" keeps its first empty line, while a seven-line footer that
        // starts with a blank line loses it.
        if (lines.size() > 5) {
            while (!lines.isEmpty() && blank(lines.first()))
                lines.removeFirst();
        }
    }
    // This catches a single blank line such as "  ", which skipped the loops above. Several blank
    // lines have already been removed down to an empty list, and that list joins to an empty text.
    if (lines.size() == 1 && blank(lines.first()))
        return {};
    return lines.join(u'\n');
}

QString CopiedFormSetName(const QString& name, int maxLength)
{
    const QString suffix = QStringLiteral("-Kopie");
    QString base = name;
    // The name is shortened only when a positive limit would be exceeded. For example,
    // "Sommerfest" (10 characters) with maxLength 12 keeps 6 characters and gives "Sommer-Kopie".
    // With a maxLength below 6 the base becomes empty and the result is the suffix alone.
    if (maxLength > 0 && base.size() + suffix.size() > maxLength)
        base = base.left(qMax(0, maxLength - int(suffix.size())));
    return base + suffix;
}

QString PaymentTermConflict(const Value& days, const Value& date)
{
    // Zero or negative days count as no days, and an empty or invalid date counts as no date. Only
    // two usable values together produce the message.
    const bool hasDays = !days.isEmpty() && days.toInt() > 0;
    const bool hasDate = !date.isEmpty() && date.toDate().isValid();
    if (hasDays && hasDate)
        return QStringLiteral("Bitte geben Sie das Zahlungsziel entweder in Tagen oder als Datum an, nicht beides.");
    return {};
}

QString LogoSizeQuestion(qint64 size)
{
    // German grouping turns 250000 into "250.000", which matches the "100.000" written in the
    // text.
    const QString sizeText = QLocale(QLocale::German).toString(size);
    return QStringLiteral("Das Bild ist zu groß. Hochauflösende Grafiken sind\n"
                          "für das Logo völlig unnötig, da der Ausdruck relativ klein ist.\n"
                          "Bei großen Bilddateien kann es zum Speicherproblemen beim\n"
                          "zusammenhängenden Druck mehrerer Rechnungen kommen. \n\n"
                          "Es wird eine Bildgröße von max. 100.000 Byte empfohlen.\n"
                          "Ihre Datei hat eine Größe von ")
           + sizeText + QStringLiteral(" Byte.") + QStringLiteral("\n\n") + QStringLiteral("Trotzdem weiter?");
}

QString LogoFileFilter()
{
    return QStringLiteral("Alle (*.gif *.png *.jpg *.jpeg *.bmp *.tif *.tiff *.ico *.emf *.wmf);;"
                          "GIF (*.gif);;PNG (*.png);;JPG (*.jpg);;JPEG (*.jpeg);;BMP (*.bmp);;TIF (*.tif);;"
                          "TIFF (*.tiff);;ICO (*.ico);;EMF (*.emf);;WMF (*.wmf)");
}

void AppendFormSetCopy(RecordSet& sets)
{
    // The values are captured before append, because append moves the current row to the new,
    // empty one.
    const VarArray values = sets.currentValues();
    sets.append();
    for (int i = 0; i < sets.fieldCount() && i < int(values.size()); ++i) {
        // Read-only fields and empty values are skipped, so those columns keep whatever the
        // appended row starts with.
        if (sets.field(i).readOnly || values[size_t(i)].isEmpty())
            continue;
        sets.setValue(i, values[size_t(i)]);
    }
    const int nameField = sets.fieldIndex(QStringLiteral("FORMULAR"));
    // The column's declared size becomes the limit for the name. A size of 0 means
    // CopiedFormSetName adds the suffix without shortening.
    const int size = sets.field(nameField).size;
    sets.setValue(nameField, CopiedFormSetName(values[size_t(nameField)].toString(), size));
}

void GiveClubStandardFormSets(db::Transaction& transaction, int idVe)
{
    db::Statement give(transaction, QStringLiteral("execute procedure P_SET_VE_STANDARD_REFORM(?)"));
    give.execute({idVe});
}

} // namespace qel
