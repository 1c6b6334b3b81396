/*
 * Finds the club a package export is limited to from the header's ID_VE parameter. It turns that
 * into the line the export window shows and into the question asked before writing. Both text
 * functions look up the club title through clubsOf, and only when the key is nonzero.
 */
#include "exchange/packages/ExportClub.h"

#include "exchange/packages/PackageClubs.h"

namespace qel {

namespace {

QString titleOf(db::Transaction& t, qint64 key)
{
    return clubTitle(clubsOf(t, {key}).front());
}

} // namespace

// Only the first ID_VE parameter counts. A value with % takes currentClub, otherwise the number in
// the value; negative numbers and text that is no number end as 0. So "12" gives 12, "abc" gives
// 0, and "%" with currentClub -1 gives 0.
ExportClub ExportClubOf(const std::vector<PackageParameter>& header, int currentClub)
{
    ExportClub club;
    for (const PackageParameter& p : header) {
        // Named exactly as resolveParameters fills it in: the club named is the one written.
        if (p.name != QLatin1String("ID_VE"))
            continue;
        club.named = true;
        club.current = p.value.contains(u'%');
        club.key = club.current ? qMax(currentClub, 0) : qMax(p.value.toLongLong(), qint64(0));
        break;
    }
    return club;
}

QString ExportClubLine(db::Transaction& transaction, const ExportClub& club)
{
    if (!club.named)
        return QStringLiteral("keine Auswahl nach Verein (kein Parameter ID_VE)");
    if (club.key == 0)
        return club.current ? QStringLiteral("kein aktueller Verein gewählt") : QStringLiteral("kein gültiger Verein angegeben");
    const QString title = titleOf(transaction, club.key);
    return club.current ? title + QStringLiteral(", der aktuelle Verein") : title;
}

QString ExportClubQuestion(db::Transaction& transaction, const QString& package, const ExportClub& club)
{
    // The empty text tells the caller there is nothing to ask.
    if (!club.named || club.key == 0)
        return {};
    QString question = QStringLiteral("Das Paket „%1“ enthält die Daten des Vereins %2.\nPaket für diesen Verein erstellen?")
                           .arg(package, titleOf(transaction, club.key));
    if (club.current)
        question += QStringLiteral("\n(Für einen anderen Verein wählen Sie diesen vorher als aktuellen Verein.)");
    return question;
}

} // namespace qel
