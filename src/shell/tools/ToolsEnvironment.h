#pragma once

#include "shell/tools/ToolTables.h"

#include "foundation/db/Database.h"

#include <QString>
#include <functional>

namespace qel {

struct AppState;
class GridLayoutStore;
class TADBs;
class TDM;
class TStorage;

// The bookkeeping data module as the tools reach it (filled by the main window from TDMBu).
struct BookkeepingAccess {
    // TDMBu.ConnectToFiBu: the connected bookkeeping database of the current client, nullptr
    // when connecting failed (that reported itself).
    std::function<db::Database*()> connect;
    // TDMBu.aMandant.ID: the client (0 the federation), -1 while none is chosen.
    std::function<int()> client;
    // TDMBu.BSchema: the booking scheme in use.
    std::function<int()> bookingScheme;

    db::Database* connected() const { return connect ? connect() : nullptr; }
};

// The structure check and the compare dialog of the main window, which the adaption on
// demand calls.
struct StructureCheck {
    // TfMain.CompareDatabasesOK(master, target, version, oldversion, mode): false when an
    // adaption ran and failed.
    std::function<bool(const QString& master, const QString& target, const QString& version,
                       const QString& oldVersion, const QString& mode)> compareDatabasesOK;
    // TfMain.CheckDBVersion(mode, dbfile, expected date): "ok" after a successful adaption, "A"
    // when the date was current, empty when the database is not connected, StructureAdaptionRefused
    // when the database stays unworked (told already).
    std::function<QString(const QString& mode, const QString& dbFile, const QString& expectedDate)> checkDBVersion;
};

// What the tool windows and commands need of the running program. The main window fills one
// and hands it to every tool it opens; the objects it points to outlive the tools.
struct ToolsEnvironment {
    AppState* state = nullptr;
    TDM* dm = nullptr;
    TADBs* temp = nullptr;
    TStorage* vars = nullptr;
    GridLayoutStore* layouts = nullptr; // per-user grid layouts; none: layouts live as long as a grid
    BookkeepingAccess bookkeeping;
    StructureCheck structure;
    // Shows a table of the temporary database; empty: the tools' own result window.
    ShowTempTableFn showTable;
    // Loads a report by name, binds the temporary table TEMP as its data and shows it.
    std::function<void(const QString& report)> printReport;
    // The main window's progress bar (percent; 0 resets it).
    std::function<void(int percent)> progress;
    // Closes the main window (the program ends).
    std::function<void()> closeMainWindow;

    void setProgress(int percent) const
    {
        if (progress)
            progress(percent);
    }
};

} // namespace qel
