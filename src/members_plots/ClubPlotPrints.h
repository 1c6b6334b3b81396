#pragma once

namespace qel {

class TQELR;

// "PARZELLEN_LISTE_P_FL": the club's plots with their tenant, grouped by land parcel.
bool Print_Parzellen_nach_Flurstueck(TQELR& reports, int idVe);

} // namespace qel
