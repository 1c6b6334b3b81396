#pragma once

namespace qel {

namespace db { class Database; }
struct AppState;
class TStorage;

struct RegisterResult {
    bool showTableAccess = false; // the menu entry "Tabellenzugriff" (setting SERVICEMODE)
};

// Sets up the settings store of the main window: its kind (database mode when the connection
// file asks for the user database and it is connected, else INI files), its files by edition,
// the repair of the files from their .bak/.imp companions, the take-over of generic values
// between file and table, the registration of every key and the first store.
RegisterResult RegisterSettings(TStorage& vars, const AppState& state, db::Database* userDatabase);

} // namespace qel
