#pragma once

#include <QDate>
#include <QString>

#include <memory>

namespace qel {

namespace db { class Statement; class Transaction; }

// The tenants of a plot and their lease history (T_PARZ.ID_MG, T_PARZ_PACHT,
// T_PARZ.LPACHTWECHSEL). Every change of a plot's tenant, wherever it happens, goes through
// LeaseBook::record in the transaction that writes ID_MG, so that the history always tells
// who held the plot when, and the free plots can be listed by the date they fell free.
// Everything here runs in the caller's transaction and throws on failure (the caller rolls
// back; nothing is half-written).

struct TenantChange {
    qint64 idPz = 0;
    int idVe = 0;        // the plot's club, stored with the new lease
    qint64 oldMg = 0;    // 0: the plot was free
    qint64 newMg = 0;    // 0: the plot becomes free
    QDate day;           // the date the user gave the change (LPACHTWECHSEL); invalid: none
};

// The lease records of one transaction; its statements are prepared once, so a run over many
// plots costs no more than the rows it writes.
class LeaseBook {
public:
    explicit LeaseBook(db::Transaction& transaction);
    ~LeaseBook();
    LeaseBook(const LeaseBook&) = delete;
    LeaseBook& operator=(const LeaseBook&) = delete;

    // The lease side of a change of tenant whose new ID_MG is written (or being written) in the
    // same transaction: the running lease ends on `day`, a lease of the new tenant begins on
    // `day`, and the plot's LPACHTWECHSEL becomes `day`. Nothing when old and new are the same.
    void record(const TenantChange& change, const QDate& day);

    // Gives the plot the tenant (0: none, the plot becomes free) with its lease history.
    // False when the plot has that tenant already. Throws qel::Error when there is no such plot.
    bool changeTenant(qint64 idPz, qint64 idMg, const QDate& day);

    // Gives a free plot (ID_MG NULL or 0) the tenant with its lease history. False when another
    // seat gave the plot away meanwhile (nothing is written then).
    bool assignFreePlot(qint64 idPz, qint64 idMg, const QDate& day);

    // "frei": the plot loses its tenant (lease ended) and its garden-house insurance rows of
    // all years are switched off.
    void freePlot(qint64 idPz, const QDate& day);

private:
    db::Statement& statement(std::unique_ptr<db::Statement>& slot, const char* sql);
    // The plot's change to `idMg`, read with the row locked; throws when there is no such plot.
    TenantChange lockedChange(qint64 idPz, qint64 idMg);

    db::Transaction& m_transaction;
    std::unique_ptr<db::Statement> m_read, m_writeTenant, m_end, m_begin, m_date, m_insurance;
};

// The day a change of tenant of the plot takes effect on (the one the user gave, or today):
// throws qel::Error with the German message when it lies before the begin of the running lease
// (a lease would end before it began, e.g. a mistyped year or a handover still to come).
void CheckEnteredChangeDay(db::Transaction& transaction, qint64 idPz, const QDate& day);

// One change in a transaction of the caller (see LeaseBook).
void RecordTenantChange(db::Transaction& transaction, const TenantChange& change, const QDate& day);
bool ChangePlotTenant(db::Transaction& transaction, qint64 idPz, qint64 idMg, const QDate& day);
bool AssignFreePlot(db::Transaction& transaction, qint64 idPz, qint64 idMg, const QDate& day);
void FreePlot(db::Transaction& transaction, qint64 idPz, const QDate& day);

// The bulk "frei" over the plots of a club (idVe above 0) or of all clubs (0): each plot with a
// tenant as FreePlot does. Returns the number of plots freed. Throws qel::Error naming the plots,
// and frees none, when a running lease begins after `day`.
int FreeAllPlots(db::Transaction& transaction, int idVe, const QDate& day);

// LPACHTWECHSEL of the plots of a club (idVe above 0) or of all clubs (0) taken from their lease
// history (P_GET_L_PAECHTERWECHSEL). Returns the number of plots.
int UpdateLastTenantChange(db::Transaction& transaction, int idVe);

} // namespace qel
