#pragma once

#include "foundation/pickers/Chooser.h"

#include <QString>

#include <memory>

namespace qel {

struct AppState;
namespace db { class Database; }

// A club chosen as invoice recipient: the values of T_VEREINE in select order.
struct ReRecVE {
    qint64 ID_VE = 0;
    QString VNR, NAME, STRASSE, PLZ, ORT, RANREDE, RNAME, RSTRASSE, RPLZ, RORT, ZAHLART, ZAHLUNGSMODUS;
};

// A member chosen as invoice recipient.
struct ReRecMG {
    qint64 ID_MG = 0;
    QString ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, ZAHLART, ZAHLUNGSMODUS;
};

// The selection module: one picker per small table a form lets the user choose from. Each
// builds its select, shows it in the chooser and hands back values of the chosen rows.
// Result codes: 0 the user chose, -1 the user closed the chooser without choosing.
// Single-row pickers take the first marked row; list pickers join the chosen values
// with "," and no comma at the end (callers append it before storing the list).
// One instance lives from start to exit; it reads the main database and the current user.
class TDM_QEL_SEL {
public:
    static constexpr int Chosen = 0;
    static constexpr int Cancelled = -1;

    TDM_QEL_SEL(db::Database& database, const AppState& state, std::unique_ptr<Chooser> chooser);
    ~TDM_QEL_SEL();
    TDM_QEL_SEL(const TDM_QEL_SEL&) = delete;
    TDM_QEL_SEL& operator=(const TDM_QEL_SEL&) = delete;

    Chooser& chooser() const { return *m_chooser; }

    // Shows the rows of `sql` and leaves the chosen rows in selection() (fields of
    // `feldList`, separated by ";"). Database errors of the select reach the caller.
    int PickRows(const QString& modul, const QString& formKey, const QString& sql, const QString& feldList,
                 const db::Params& params = {});
    // The same with several rows allowed; rows whose `idFeld` value (as text) is in the
    // pre-selection ("a,b,") are marked when the chooser opens.
    int PickRowsPreset(const QString& modul, const QString& formKey, const QString& sql, const QString& feldList,
                       const QString& idFeld, const QString& preSelection, const db::Params& params = {});
    // The rows chosen by the last PickRows/PickRowsPreset (the pickers empty it again).
    const PickedRows& selection() const { return m_selection; }

    // --- Pickers ------------------------------------------------------------------------------
    // An invoice of the member / of the club that still takes charges (draft, open or paid;
    // not cancelled or reset): its ID_RE, 0 when the choice is cancelled.
    qint64 Get_RE_ID_MG(int idMg);
    qint64 Get_RE_ID_VE(int idVe);
    // A free plot of the club (no member): its ID_PZ, 0 when cancelled.
    qint64 Get_FREIPARZ(int idVe);
    // An invoice form set ("VE": the club's, otherwise the federation's) / a reminder form set;
    // on 0 `formular` becomes its FORMULAR, otherwise it stays.
    int Get_RE_FORMULAR(const QString& mode, int idClient, QString& formular);
    int Get_MA_FORMULAR(const QString& mode, int idClient, QString& formular);
    // A club / a member of the club as invoice recipient; `out` is set only on 0.
    int GET_REREC_VE(ReRecVE& out);
    int GET_REREC_MG(int idVe, ReRecMG& out);
    // A cost-type group of the reference (BEZUG); `name` is set only on 0.
    int GET_KAGRUPPE(QString& name, const QString& bezug);
    // A board or special function / an award; emptied first, set on 0.
    int GET_FUNKTION(QString& funktion);
    int GET_AUSZEICHNUNG(QString& auszeichnung);
    // Several land-parcel classes / member status codes joined by ","; empty when cancelled.
    int GET_KLASSEN(QString& liste);
    int GET_MGSTATUS(QString& liste);
    // Member groups, pre-selected from `gruppen`; the descriptions are emptied first. On 0
    // the chosen groups and their descriptions, each joined by ","; on cancel `gruppen` stays.
    int Get_UmlageGruppe(QString& gruppen, QString& beschreibungen);
    // Active cost types of the reference, pre-selected from `liste`; on 0 the chosen ID_KA
    // as whole numbers joined by ","; unchanged when cancelled.
    int GET_KA(QString& liste, const QString& bezug);

private:
    int pick(PickRequest request);
    qint64 pickKey(const QString& formKey, const QString& sql, const QString& feldList, const db::Params& params);
    int pickFormular(const QString& mode, int idClient, const QString& typCondition, const QString& formKey,
                     QString& formular);
    int pickList(const QString& formKey, const QString& sql, const QString& feldList, const QString& idFeld,
                 const QString& preSelection, QString& liste);
    QString firstValue(int column) const;

    db::Database& m_database;
    const AppState& m_state;
    std::unique_ptr<Chooser> m_chooser;
    PickedRows m_selection;
};

} // namespace qel
