#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <set>

namespace qel {

namespace db { class Database; }

// The kinds of data "alte Daten löschen" deletes, in the order it deletes them.
enum class OldDataKind {
    Rechnungen, Sollstellungen, Zaehlerablesungen, Arbeitsleistungen, Zeitungsbezug, Laubenversicherungen,
    Buchungen, Kontenplaene, Anlagen,
};

// The check box caption of a kind.
QString OldDataCaption(OldDataKind kind);
QList<OldDataKind> OldDataKinds();
bool IsBookkeepingKind(OldDataKind kind);

// What went for one kind: its rows, and the positions that went with them (invoice positions,
// consumption lines of target charges).
struct OldDataDeleted {
    OldDataKind kind;
    qint64 rows = 0;
    qint64 positions = 0;
    bool skipped = false; // bookkeeping kind without a bookkeeping connection
};

struct OldDataReport {
    QList<OldDataDeleted> deleted;
    QString failure; // the error that stopped the deletion; empty when it ran through
    // "Gelöscht wurden: ..." line by line, or that nothing was deleted.
    QString text() const;
};

struct OldDataRequest {
    int year = 0;                     // everything up to and including this year
    std::set<OldDataKind> kinds;
    bool federation = false;          // the invoices are the federation's (T_VB_*) or the clubs' (T_VE_*)
};

// Deletes the chosen kinds, each in one transaction of its own together with its positions, in
// the order of OldDataKinds(); the club data on `main`, the bookkeeping data on the database
// `bookkeeping` returns (called once, when the first bookkeeping kind comes; nullptr skips
// them). A failing kind is rolled back and ends the run; kinds done before stay deleted. A
// table this database does not have yet has nothing to delete. Progress after each kind:
// 10, 20, ... 90, whether it was chosen or not.
OldDataReport DeleteOldData(db::Database& main, const std::function<db::Database*()>& bookkeeping,
                            const OldDataRequest& request, const std::function<void(int)>& progress = {});

} // namespace qel
