#include "members_plots/MemberServices.h"

#include "members_plots/MemberMessages.h"

#include "foundation/config/AppState.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

bool MemberServices::CheckVerein() const
{
    if (checkVerein)
        return checkVerein();
    if (state && state->pID_VE > 0)
        return true;
    prompter().information(MemberMessages::ChooseClubFirst);
    return false;
}

void MemberServices::SetCurrentClub(int idVe) const
{
    if (setCurrentClub)
        setCurrentClub(idVe);
    else if (state)
        state->pID_VE = idVe;
}

void MemberServices::FormScale(QWidget& form) const
{
    if (formScale)
        formScale(form);
}

void MemberServices::SetPercent(qint64 position, qint64 total) const
{
    if (setPercent)
        setPercent(position, total);
}

QString MemberServices::user() const
{
    return state ? state->CurrentUser : QString();
}

} // namespace qel
