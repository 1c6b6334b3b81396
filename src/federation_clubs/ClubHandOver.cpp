/*
 * Small rules for opening a club: making it current and remembering it per user, reading that
 * back, whether bookkeeping is connected, and helpers for new clubs, payment mode, IBAN and the
 * club box entry.
 */
#include "federation_clubs/ClubHandOver.h"

#include "foundation/config/AppState.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/UserValues.h"
#include "payments/bank/Iban.h"

namespace qel {

void OpenedClubBecomesCurrent(AppState& state, TVEREIN& current, db::Database& database, int idVe)
{
    state.pID_VE = idVe;
    // pID_VE is written both before and after setID_VE, so the state ends at idVe whatever the
    // object did.
    if (current.ID_VE() != idVe)
        current.setID_VE(idVe);
    // A new club is not in the database yet: the current-club object could not take it.
    state.pID_VE = idVe;
    RememberUsrParam(database, state.CurrentUser, kLastClubParam, QString::number(idVe));
}

std::optional<int> LastOpenedClub(db::Database& database, const QString& user)
{
    bool ok = false;
    // A missing or non-numeric parameter gives nullopt, while "0" is returned as 0.
    const int key = ReadUsrParam(database, user, kLastClubParam, QString()).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return key;
}

bool OpeningConnectsBookkeeping(bool federationEdition, bool bookkeepingPerClub, const QString& mitFibu)
{
    if (federationEdition)
        return false;
    if (!bookkeepingPerClub)
        return true;
    // " j " counts as yes after trimming and upper-casing.
    return mitFibu.trimmed().toUpper() == QLatin1String("J");
}

QString NewClubMitFibu(bool federationEdition)
{
    return federationEdition ? QStringLiteral("N") : QStringLiteral("J");
}

bool PaymentModeApplies(const QString& zahlart)
{
    // Only an exact match counts; case and blanks matter.
    return zahlart == QLatin1String("Lastschrift");
}

QString CompactIban(const QString& iban)
{
    return NormalizeIBAN(iban);
}

QString ClubBoxEntry(const QString& verein, int idVe)
{
    // Example: "Nord" with key 12 gives "Nord | 12".
    return verein + QStringLiteral(" | ") + QString::number(idVe);
}

} // namespace qel
