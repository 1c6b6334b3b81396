#pragma once

#include <QString>
#include <functional>

namespace qel {

namespace db { class Database; }
class TfMain;

// What the structure check needs of the bookkeeping module (kind "F"), which the shell does
// not link: its connection and its steps before and after an adaption.
struct BookkeepingStructure {
    std::function<db::Database*()> connection;
    std::function<void(const QString& oldDate)> preAdaption;
    std::function<void(const QString& oldDate)> postAdaption;
};

// Gives the main window its structure check (CheckDBVersion for the kinds S, O, U and F) and
// the compare dialog that adapts a database to its template. Call before the shell's menu
// entries are registered, so that the adaption commands find them.
void WireStructureCheck(TfMain& main, BookkeepingStructure bookkeeping);

} // namespace qel
