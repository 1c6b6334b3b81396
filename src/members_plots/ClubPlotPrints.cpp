#include "members_plots/ClubPlotPrints.h"

#include "reports/ListPrint.h"
#include "reports/TQELR.h"

namespace qel {

bool Print_Parzellen_nach_Flurstueck(TQELR& reports, int idVe)
{
    ListPrint list(reports);
    list.fill(QStringLiteral("select P.*,M.NAME,M.VORNAME,M.MNR,F.* from T_PARZ P left join T_MITGL M on M.ID_MG=P.ID_MG "
                             "left join T_FLURST F on F.ID_FL=P.ID_FL where P.ID_VE = ? order by P.ID_FL,")
                  + PlotNumberOrder(QStringLiteral("P.GARTEN")) + QStringLiteral(",P.ATT"),
              {idVe});
    return list.show(QStringLiteral("PARZELLEN_LISTE_P_FL"), [&] { SetListHeader(reports, idVe); });
}

} // namespace qel
