#pragma once

#include "foundation/db/ConnectionGroup.h"
#include "foundation/db/Database.h"

#include <QList>
#include <optional>
#include <QObject>
#include <QString>

namespace qel {

struct AppState;
class TStorage;
class TVEREIN;

// A row of the bank lookups.
struct BankRow {
    QString BLZ;
    QString BANK; // the short name KURZBEZ
    QString BIC;
    bool operator==(const BankRow&) const = default;
};

// A row of the postal-code list.
struct OrtRow {
    QString PLZ;
    QString ORT;
    QString PLZORT; // "PLZ, ORT"
    QString ORTPLZ; // "ORT, PLZ"
    bool operator==(const OrtRow&) const = default;
};

// The main data module: the three connections of the program (main database IB, user
// database UDB, objects database ODB), parameterised from the connection file just before
// they open, and the small lookups many forms share. Maintenance operations live in their
// own files and take the module or one of its connections.
class TDM : public QObject {
    Q_OBJECT
public:
    // The state (connection settings, db_ok, current user) must outlive the module; the
    // current-club object, when given, is refreshed after every main connect.
    explicit TDM(AppState& state, TVEREIN* verein = nullptr, QObject* parent = nullptr);
    ~TDM() override;

    db::Database& IB() { return m_ib; }
    db::Database& UDB() { return m_udb; }
    db::Database& ODB() { return m_odb; }
    // The program's connections to the server, which are connected again together after the
    // server went away (not in embedded mode: a database there cannot lose its connection).
    // The bookkeeping module adds its database once it is open. The main connection's light
    // follows them (mainConnectionChanged).
    db::ConnectionGroup& connections() { return m_connections; }
    // Joins `database` to the connections in server mode, with what it sets up for itself after
    // being connected again.
    void keepConnected(db::Database& database, std::function<void()> afterReconnect = {});
    AppState& state() { return m_state; }
    void setVerein(TVEREIN* verein) { m_verein = verein; }

    // The connection parameters for one of the databases (file name as in the connection
    // file): embedded DBDataDir + file, else DBConnectPrefix + file; user, password, role.
    // Outside embedded mode an empty prefix is reported ("Der Connectionstring zur Datenbank
    // ist leer ...") and the result is empty. With LOGIN=1 the user is asked once per run.
    std::optional<db::ConnectParams> Before_Connect(const QString& fileName);
    // User, password and role of the connection file into any connection's parameters.
    void Set_DB_Params(db::ConnectParams& params) const;

    // Whether the main connect writes the initial rows (DBInitilize). The start-up writes them
    // itself once the structure check has passed: nothing goes into a database older than the
    // program before it is adapted (and a seat the check stops leaves it as it was).
    enum class InitialRows { AtConnect, AfterStructureCheck };

    // Each connects its database; false when nothing was attempted (db_ok false, empty
    // connection string, login cancelled). Firebird failures reach the caller as DbError.
    // After the main connect: interrupted commits are ended, the current-club list is
    // reloaded, the initial rows ensured (unless `rows` leaves them to the caller) and db_ok
    // set. After the objects connect db_ok tells whether ODB is usable.
    bool ConnectIB(InitialRows rows = InitialRows::AtConnect);
    bool ConnectUDB();
    bool ConnectODB();
    void DisconnectIB();

    // True when a trivial query on the connection succeeds.
    static bool IsUsable(db::Database& database);

    // Whether the table has the column; names as stored (upper case), compared exactly.
    static bool FieldExists(db::Database& database, const QString& table, const QString& column);
    QString GetVNR(int idVe);
    QString GetMNR(int idMg);
    int GetID_VE_of_MG(int idMg);

    // The bank lookups: ordered by BIC and bank (QBLZ) and by bank code and bank (QBank).
    // LoadBanken reads them (again): at start and whenever the bank catalog changed.
    // EnsureBanken reads them only when they have not been read on this connection, so that
    // returning to the main window or opening a form does not read a full bank list again.
    void LoadBanken();
    void EnsureBanken();
    const QList<BankRow>& QBLZ() const { return m_qblz; }
    const QList<BankRow>& QBank() const { return m_qbank; }

    // The postal-code list, limited to the federal states of QEL/LAND, LAND1, LAND2
    // (LAND empty or "Alle": all).
    void Load_PLZOrtList(const TStorage& vars);
    const QList<OrtRow>& CDOrte() const { return m_orte; }

    // The federation row 1 and the current user's default per-user values.
    void DBInitilize();

signals:
    // The main connection opened or closed (the status bar's database light).
    void mainConnectionChanged(bool connected);

private:
    bool connect(db::Database& database, const QString& fileName, int cachePages);
    // Which of the initial rows DBInitilize writes are missing (reads only).
    struct MissingRows {
        bool federation = false;
        bool userValues = false;
    };
    MissingRows missingInitialRows();

    AppState& m_state;
    TVEREIN* m_verein;
    db::ConnectionGroup m_connections;  // before the databases: it outlives them
    db::Database m_ib;
    db::Database m_udb;
    db::Database m_odb;
    QList<BankRow> m_qblz;
    QList<BankRow> m_qbank;
    bool m_banksLoaded = false;
    QList<OrtRow> m_orte;
    bool m_loginAsked = false;
    QString m_loginUser;
    QString m_loginPassword;
};

} // namespace qel
