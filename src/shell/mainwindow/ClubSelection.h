#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qel {

namespace db { class Database; }
struct AppState;
class TStorage;
class TVEREIN;

// The key of an entry of the main window's club box ("name | key"): the text from the second
// character after the (last) bar, as a number; -1 when it is none.
int ClubKeyOfEntry(const QString& entry);
// The entry of the club box that shows the club `key`: found by its key, since a club renamed
// since the current club was chosen reads under its new name; 0 (the empty entry) when no
// entry carries the key.
int ClubEntryIndex(const QStringList& entries, int key);

// The current club as the main window's club box and "VB" button choose it. Every change of the
// current club ends in `synchro` (the main window tells the open list windows).
class ClubSelection {
public:
    ClubSelection(AppState& state, TVEREIN& verein);

    // Also the current-club object's store (it remembers the club in LID_VE).
    void setStorage(TStorage* vars);
    void setDatabase(db::Database* main) { m_db = main; }
    // Called after every change of the current club (FensterSynchro).
    void setSynchro(std::function<void()> synchro) { m_synchro = std::move(synchro); }

    // The user chose an entry of the box (the empty entry: no club, key 0).
    void choose(const QString& entry);
    // The "VB" button: federation level, no club (as the empty entry).
    void federationLevel() { choose(QString()); }
    // The last club of the setting LID_VE, when it still exists; otherwise the current club
    // becomes -1 (none since the start) and nothing else changes. True when it was selected.
    bool selectLast();
    // A list window switched the club itself: the index of the box entry to show (the first
    // whose key equals the key, else the last entry) and pID_VE := key.
    int setByKey(const QStringList& entries, int key);
    // The club the club form opens for ("Aktueller Verein"): the current club, or, when none
    // is current, the first club of the database made current. 0 when there is none; then
    // "Kein aktueller Verein bekannt" has been shown.
    int clubForForm();

private:
    AppState& m_state;
    TVEREIN& m_verein;
    TStorage* m_vars = nullptr;
    db::Database* m_db = nullptr;
    std::function<void()> m_synchro;
};

} // namespace qel
