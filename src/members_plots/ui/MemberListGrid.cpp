#include "members_plots/ui/MemberListGrid.h"

#include "members_plots/JournaledProvider.h"
#include "members_plots/MemberListData.h"

#include "foundation/grid/ui/TfrTabG.h"

#include <memory>

namespace qel {

void OpenMemberGrid(TfrTabG& frame, MemberListData& data, const QString& layoutKey, const QString& user,
                    db::Database& database)
{
    auto provider = std::make_unique<JournaledProvider>(database, QStringLiteral("T_MITGL"), QStringLiteral("V_TAB_MITGL"),
                                                        QStringLiteral("ID_MG"));
    // The remarks are read for the rows shown (and a row the form opens on), not with the list.
    provider->setBlobsReadWhenUsed(QStringLiteral("ID_MG"));
    data.attachTo(*provider);
    frame.OpenIB(data.listQuery().sql, QStringLiteral("T_MITGL"), layoutKey, user, database, std::move(provider));
}

void DetachMemberGrid(TfrTabG& frame)
{
    if (auto* provider = dynamic_cast<JournaledProvider*>(frame.CD().provider()))
        MemberListData::detachFrom(*provider);
}

} // namespace qel
