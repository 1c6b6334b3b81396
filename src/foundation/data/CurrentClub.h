#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace qel {

namespace db { class Database; }
struct AppState;
class TStorage;

// One club of the list the current club is chosen from.
struct TVEKombi {
    int ID = 0;
    QString Name;
    QString MitFiBu = QStringLiteral("N"); // "J": the club keeps its bookkeeping in the program
};

// The current club: its key, name and bookkeeping flag, and the list of all clubs. Making a
// club current remembers it (setting QEL/LID_VE, stored at once), sets the shared state's
// pID_VE and tells the main window through currentChanged().
class TVEREIN : public QObject {
    Q_OBJECT
public:
    // The state and the settings store must outlive the object; the store may be absent
    // until the settings are registered (nothing is remembered then).
    explicit TVEREIN(AppState& state, TStorage* vars = nullptr, QObject* parent = nullptr);

    void setDatabase(db::Database* database) { m_db = database; }
    void setStorage(TStorage* vars) { m_vars = vars; }

    // Reloads the club list (ordered by name) from the main database; a read error keeps
    // what was read. The current club is left as it is.
    void Refresh();

    int ID_VE() const { return m_idVe; }
    // A key above 0 makes that club current; 0 or less clears the current club. A key the
    // list does not know (a club another seat deleted) reloads the list first and, when
    // still unknown, clears the current club. Returns true when a club is current afterwards.
    bool setID_VE(int id);
    const QString& Verein() const { return m_verein; }
    void setVerein(const QString& name) { m_verein = name; }
    const QString& MitFibu() const { return m_mitFibu; }
    // Upper-cased; anything but "J" becomes "N".
    void setMitFibu(const QString& flag);

    const std::vector<TVEKombi>& clubs() const { return m_clubs; }
    // The entries of the main window's club box: an empty one, then "name | key" per club.
    QStringList comboEntries() const;
    // The box's text for the current club ("name | key"; empty without a current club).
    QString comboText() const;
    // Whether the bookkeeping menu and toolbar are enabled: with QEL/VE_FIBU on only for a
    // club that keeps its bookkeeping in the program.
    bool bookkeepingEnabled() const { return m_bookkeeping; }

signals:
    void listRefreshed();
    // The current club changed (id -1: none); bookkeepingEnabled() is up to date.
    void currentChanged(int idVe);

private:
    const TVEKombi* findClub(int id) const;
    void remember(int id);
    void clear(int remembered);

    AppState& m_state;
    TStorage* m_vars;
    db::Database* m_db = nullptr;
    std::vector<TVEKombi> m_clubs;
    QString m_verein;
    int m_idVe = -1;
    QString m_mitFibu = QStringLiteral("N");
    bool m_bookkeeping = true;
};

} // namespace qel
