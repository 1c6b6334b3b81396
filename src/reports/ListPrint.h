#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/FieldDef.h"
#include "foundation/db/Statement.h"
#include "foundation/interaction/WaitCursor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

namespace qel {

class Prompter;
class RecordSet;
class TADBs;
class TQELR;

// The steps the list prints share. One object per print: the hourglass while it works; at
// the end ATAB (and ATAB2) are closed, and when the print did not reach its preview the
// tables it filled are dropped, so that no stale TEMP serves the next list.
class ListPrint {
public:
    explicit ListPrint(TQELR& reports);
    ~ListPrint();
    ListPrint(const ListPrint&) = delete;
    ListPrint& operator=(const ListPrint&) = delete;

    // Copies a select of the main database into a table of the temporary database.
    void fill(const QString& sql, const db::Params& params = {}, const QString& table = QStringLiteral("TEMP"));
    // Replaces a table by a select on the temporary database (which may read that table).
    void refill(const QString& sql, const VarArray& params = {}, const QString& table = QStringLiteral("TEMP"));
    // The same, with the named columns (sums and products the temporary database computes)
    // kept as amounts.
    void refillAmounts(const QString& sql, const QStringList& amountColumns, const VarArray& params = {},
                       const QString& table = QStringLiteral("TEMP"));
    void execute(const QString& sql, const VarArray& params = {});
    // Writes rows the print computed as a table (replacing it).
    void write(const QString& table, const FieldDefs& fields, const std::vector<VarArray>& rows);
    // Restricts and orders TEMP by a selection table of the caller (empty: all rows).
    void select(const QString& selectionTable, const QString& key);
    // Marks a table as the caller's result: it stays also when nothing is shown.
    void keep() { m_keep = true; }

    // Shows TEMP (and TEMP1 as "frxTab1" when `second` is set) with the definition; the memos
    // are set after loading. With `newPageByClub` the setting NEWPAGEV starts each club on a
    // new page. False when the definition did not load.
    bool show(const QString& report, const std::function<void()>& memos = {}, bool newPageByClub = false,
              const QString& second = {});

    TQELR& reports() { return m_reports; }

private:
    TQELR& m_reports;
    WaitCursor m_wait;
    QStringList m_tables;
    bool m_shown = false;
    bool m_keep = false;
};

// The clause of a sort code: the codes a list accepts and the text each gives. Any other
// code is refused with "Unbekannte Sortierung" before a statement runs.
QString SortClause(const QString& code, std::initializer_list<std::pair<const char*, const char*>> clauses);

// Names, streets and places are ordered as German readers and the program's windows order
// them (Köhler, Kuhn, Ostermann, Öztürk, Straße, Strauch): a list's select compares such a
// column with "collate UNICODE". The main database knows that collation; this teaches it the
// temporary database, together with the order of plot numbers (TempPlotNumberOrder). Called
// before a select there; each new connection needs it anew.
void UseListOrders(TADBs& temp);

// The order of plot numbers in a select on the main database: by the number a plot number
// begins with, then by its text ("2", "2a", "10"); numbers without leading digits ("A1") after
// them, by their text; no plot (NULL, a member without one) last. `column` is e.g. "G.GARTEN";
// the result is two sort keys.
QString PlotNumberOrder(const QString& column);
// The same order in a select on the temporary database (after UseListOrders): one sort key.
QString TempPlotNumberOrder(const QString& column);
// The same order in the program: below 0 when `left` comes first, 0 for the same place.
int ComparePlotNumbers(const Value& left, const Value& right);
// A column ("GARTEN", "ATT") of a member's first plot in that order (then by suffix), as a
// subselect of a select on the main database; `memberKey` is e.g. "M.ID_MG". NULL without a plot.
QString FirstPlotColumn(const QString& memberKey, const QString& column);

// The current club of the lists (AppState::pID_VE when above 0), else 0.
int CurrentClub(const TQELR& reports);
// The condition of a list on a club: " (<column> = ?) " with the club appended to the
// parameters; empty for no club (0 or less).
QString ClubCondition(int idVe, db::Params& params, const char* column);
// The same joined to a where clause before it (" and (<column> = ?) ").
QString AndClubCondition(int idVe, db::Params& params, const char* column);
// The page header's club line: "<VNR> <VEREIN>" of the club, "alle Vereine" for 0 or less.
QString ClubCaption(TQELR& reports, int idVe);
// The header memos of a list: mVerein (ClubCaption) and, when `year` is above 0, mJahr.
void SetListHeader(TQELR& reports, int idVe, int year = 0);

// The title line of an attendance list, asked in "Titelzeile Anwesenheitsliste"; a cancelled
// box gives the default title.
QString AskAttendanceTitle();

// Progress of a list over its rows (the main window's bar): (position, total).
using ListProgress = std::function<void(qint64 position, qint64 total)>;

// The rows of a dataset (a grid's, in its order and filter) copied into TEMP and shown with
// the report; a failure is shown through the prompter. True when the preview was prepared.
bool PrintRowsWithReport(TQELR& reports, RecordSet& rows, const QString& report, Prompter& prompter);

// The rows of a select on the main database, read in a read-only transaction of their own.
RecordData ReadRows(TQELR& reports, const QString& sql, const db::Params& params = {});
// A field of a table the print computes (size: characters of a text field, 0 unlimited); an
// amount is NUMERIC(18,4) like the database's.
FieldDef ListField(const QString& name, Value::Type type, int size = 0);

} // namespace qel
