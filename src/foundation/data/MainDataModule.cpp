/*
 * Owns the program's three database connections and the lookups that many forms share. Connection
 * parameters come from AppState; when a login is configured, the user is asked for name and
 * password once per run. connect() refuses to do anything while db_ok is false. ConnectIB sets
 * db_ok once the main database answers, and ConnectODB overwrites it with the objects database's
 * state, so a failed objects connect stops later connects. Outside embedded mode each connected
 * database joins the ConnectionGroup, whose callbacks redo the per-attachment setup after the
 * server comes back. The bank and postal-code lists are cached in members and refilled by their
 * load methods.
 */
#include "foundation/data/MainDataModule.h"

#include "foundation/app/InterruptedCommits.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/util/StringUtils.h"

namespace qel {

namespace {

void detachQuietly(db::Database& database)
{
    // Errors from a detach are swallowed so that the destructor and a reconnect can always go on
    // to the next step.
    try {
        database.detach();
    } catch (const Error&) {
        // A broken connection is gone either way.
    }
}

QList<BankRow> readBanks(db::Database& database, const QString& sql)
{
    QList<BankRow> rows;
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(transaction, sql);
    db::ResultSet result = statement.open();
    // Columns are read by name, so the two bank queries can list BLZ, BANK and BIC in different
    // orders.
    while (result.next())
        rows.append(BankRow{result.value(QStringLiteral("BLZ")).toString(), result.value(QStringLiteral("BANK")).toString(),
                            result.value(QStringLiteral("BIC")).toString()});
    transaction.commit();
    return rows;
}

} // namespace

TDM::TDM(AppState& state, TVEREIN* verein, QObject* parent)
    : QObject(parent), m_state(state), m_verein(verein)
{
    // The light goes grey while the connections are lost, and green once the main one is back.
    m_connections.stateChanged = [this](bool connected) { emit mainConnectionChanged(connected && m_ib.isConnected()); };
    db::setProgramConnections(&m_connections);
}

TDM::~TDM()
{
    // The global pointer is cleared only if it still points at this module's group, so a newer
    // module that registered its own group keeps it.
    if (db::programConnections() == &m_connections)
        db::setProgramConnections(nullptr);
    detachQuietly(m_ib);
    detachQuietly(m_odb);
    detachQuietly(m_udb);
}

void TDM::keepConnected(db::Database& database, std::function<void()> afterReconnect)
{
    // In embedded mode nothing is added, so no reconnect callback ever runs there.
    if (!m_state.conn.embedmode)
        m_connections.add(database, std::move(afterReconnect));
}

void TDM::Set_DB_Params(db::ConnectParams& params) const
{
    // Once the user has been asked, the typed name and password replace the stored ones for every
    // connection. The role always comes from the settings.
    params.user = m_loginAsked ? m_loginUser : m_state.conn.DBUser;
    params.password = m_loginAsked ? m_loginPassword : m_state.conn.DBPassword;
    params.role = m_state.conn.DBRole;
}

std::optional<db::ConnectParams> TDM::Before_Connect(const QString& fileName)
{
    const ConnectionSettings& c = m_state.conn;
    if (!c.embedmode && c.DBConnectPrefix.isEmpty()) {
        prompter().error(QStringLiteral("Der Connectionstring zur Datenbank ist leer (s.Einstellungen).\n"
                                        "Datenbank kann nicht verbunden werden!"));
        return std::nullopt;
    }
    // Cancelling either prompt returns nothing and stores nothing, so the next connect asks again.
    // m_loginAsked becomes true only after both answers are given.
    if (c.DBLoginPrompt && !m_loginAsked) {
        const QString caption = QStringLiteral("Anmeldung an der Datenbank");
        const std::optional<QString> user = prompter().askText(QStringLiteral("Benutzername:"), c.DBUser, caption);
        if (!user)
            return std::nullopt;
        const std::optional<QString> password = prompter().askText(QStringLiteral("Paßwort:"), QString(), caption, true);
        if (!password)
            return std::nullopt;
        m_loginUser = *user;
        m_loginPassword = *password;
        m_loginAsked = true;
    }
    db::ConnectParams params;
    // The file name is appended without a separator. A DBDataDir of "/data/" and a file "main.fdb"
    // give "/data/main.fdb".
    params.database = (c.embedmode ? c.DBDataDir : c.DBConnectPrefix) + fileName;
    Set_DB_Params(params);
    return params;
}

bool TDM::connect(db::Database& database, const QString& fileName, int cachePages)
{
    // Connecting is refused while db_ok is false, so every connect after a failed ConnectODB
    // returns false until db_ok is set again.
    if (!m_state.db_ok)
        return false;
    // An existing attachment is dropped first, so connecting again reopens the database with fresh
    // parameters.
    if (database.isConnected())
        detachQuietly(database);
    const std::optional<db::ConnectParams> params = Before_Connect(fileName);
    if (!params)
        return false;
    db::ConnectParams withCache = *params;
    withCache.pageBuffers = cachePages;
    // Errors from attach are not caught here; they reach the caller, and the function then returns
    // nothing.
    database.attach(withCache);
    return true;
}

bool TDM::ConnectIB(InitialRows rows)
{
    // Another database (after a restore, say) may have another bank catalog.
    m_banksLoaded = false;
    bool connected = false;
    try {
        connected = connect(m_ib, m_state.conn.DBFileName, m_state.conn.CachePagesMain);
    } catch (...) {
        emit mainConnectionChanged(false);
        throw;
    }
    emit mainConnectionChanged(m_ib.isConnected());
    // Rows a killed commit over several databases left in limbo cannot be read until it ends:
    // before anything reads the database.
    if (connected) {
        FinishInterruptedCommitsTold(m_ib, prompter());
        // After a reconnect, interrupted commits are finished before the user procedure runs, for
        // the same reason as at the first connect.
        keepConnected(m_ib, [this] {
            FinishInterruptedCommitsTold(m_ib, prompter());
            // The editing user lives as long as one attachment: the new one is told again.
            if (!m_state.anwendername.isEmpty())
                ExecuteIBSQL(m_ib, QStringLiteral("execute procedure P_SET_GT_USER_PARAMETER(?, ?)"),
                             {QStringLiteral("BEARBEITER"), m_state.anwendername});
        });
    }
    // A main database that attaches but fails the test query leaves db_ok and the club object as
    // they were, yet the result is still true.
    if (connected && IsUsable(m_ib)) {
        if (m_verein) {
            m_verein->setDatabase(&m_ib);
            m_verein->Refresh();
        }
        if (rows == InitialRows::AtConnect)
            DBInitilize();
        else
            // Only what they read: a login that may read nothing fails at the connect still.
            missingInitialRows();
        m_state.db_ok = true;
    }
    return connected;
}

bool TDM::ConnectUDB()
{
    if (!connect(m_udb, m_state.UserDBFileName, m_state.conn.CachePagesUser))
        return false;
    keepConnected(m_udb);
    return true;
}

bool TDM::ConnectODB()
{
    if (!connect(m_odb, m_state.ObjDBFileName, m_state.conn.CachePagesObjects))
        return false;
    FinishInterruptedCommitsTold(m_odb, prompter());
    keepConnected(m_odb, [this] { FinishInterruptedCommitsTold(m_odb, prompter()); });
    // db_ok ends up false when the objects database does not answer the test query. Later connects
    // through connect() are then refused.
    m_state.db_ok = IsUsable(m_odb);
    return true;
}

void TDM::DisconnectIB()
{
    m_banksLoaded = false;
    // The bank flag is cleared, so the next EnsureBanken after a reconnect reads the catalog
    // again.
    detachQuietly(m_ib);
    emit mainConnectionChanged(false);
}

bool TDM::IsUsable(db::Database& database)
{
    if (!database.isConnected())
        return false;
    try {
        // Any Error, including one from an unexpected value, counts as unusable instead of
        // propagating.
        return GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select 1 as N from RDB$DATABASE")).toInt() == 1;
    } catch (const Error&) {
        return false;
    }
}

bool TDM::FieldExists(db::Database& database, const QString& table, const QString& column)
{
    return GetIBSQLResult(database, QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) as ANZ from RDB$RELATION_FIELDS "
                                         "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?"),
                          {table, column})
               .toInt()
           == 1;
}

QString TDM::GetVNR(int idVe)
{
    return GetIBSQLResult(m_ib, QStringLiteral("VNR"), QStringLiteral("select VNR from P_GET_VNR(?)"), {idVe}).toString();
}

QString TDM::GetMNR(int idMg)
{
    return GetIBSQLResult(m_ib, QStringLiteral("MNR"), QStringLiteral("select MNR from P_GET_MNR(?)"), {idMg}).toString();
}

int TDM::GetID_VE_of_MG(int idMg)
{
    return GetIBSQLResult(m_ib, QStringLiteral("ID_VE"), QStringLiteral("select ID_VE from P_GET_ID_VE_OF_MG(?)"), {idMg})
        .toInt();
}

void TDM::LoadBanken()
{
    // Each list is read in its own read-only transaction. If the second read throws, the first
    // list has already been replaced and m_banksLoaded stays false.
    m_qblz = readBanks(m_ib, QStringLiteral("select distinct BIC,KURZBEZ as BANK,BLZ from T_BANKEN order by BIC,BANK"));
    m_qbank = readBanks(m_ib, QStringLiteral("select distinct BLZ,KURZBEZ as BANK,BIC from T_BANKEN order by BLZ,BANK"));
    m_banksLoaded = true;
}

void TDM::EnsureBanken()
{
    if (!m_banksLoaded)
        LoadBanken();
}

void TDM::Load_PLZOrtList(const TStorage& vars)
{
    const QString section = QStringLiteral("QEL");
    // Only LAND is trimmed and upper-cased; LAND1 and LAND2 only lose their quotes. Quotes are
    // removed in all three.
    QString land = TrimBlanksRight(vars.readString(section, QStringLiteral("LAND"))).toUpper();
    land.remove(QLatin1Char('\''));
    db::Params states;
    // When LAND is empty or "ALLE", LAND1 and LAND2 are ignored and no filter is applied.
    if (land != QLatin1String("ALLE") && !land.isEmpty()) {
        states.push_back(land);
        for (const QString& key : {QStringLiteral("LAND1"), QStringLiteral("LAND2")}) {
            QString more = vars.readString(section, key);
            more.remove(QLatin1Char('\''));
            if (!more.isEmpty())
                states.push_back(more);
        }
    }
    QString sql = QStringLiteral("select PLZ,ORT,PLZ||', '||ORT as PLZORT, ORT||', '||PLZ as ORTPLZ from T_ORTE ");
    if (!states.empty()) {
        QStringList markers;
        for (size_t i = 0; i < states.size(); ++i)
            markers << QStringLiteral("?");
        // One marker is written per state and the values are bound as parameters. LAND "by" and
        // LAND1 "BW" give "where LAND in (? , ?)" with BY and BW.
        sql += QStringLiteral(" where LAND in (") + markers.join(QStringLiteral(" , ")) + QLatin1Char(')');
    }
    QList<OrtRow> rows;
    db::Transaction transaction(m_ib, db::Transaction::Mode::ReadOnly);
    db::Statement statement(transaction, sql);
    db::ResultSet result = statement.open(states);
    while (result.next())
        rows.append(OrtRow{result.value(0).toString(), result.value(1).toString(), result.value(2).toString(),
                           result.value(3).toString()});
    transaction.commit();
    // The cached list is replaced only after the read has committed, so a failed read keeps the
    // old list.
    m_orte = rows;
}

TDM::MissingRows TDM::missingInitialRows()
{
    MissingRows missing;
    missing.federation = GetIBSQLResult(m_ib, QStringLiteral("ANZ"),
                                        QStringLiteral("select count(*) as ANZ from T_VERBAND where ID_VB=1")).toInt() == 0;
    const QString& user = m_state.CurrentUser;
    // With no current user the per-user values are never reported as missing, so nothing is
    // written for an empty name.
    missing.userValues = !user.isEmpty()
                         && GetIBSQLResult(m_ib, QStringLiteral("ANZ"),
                                           QStringLiteral("select count(*) as ANZ from T_USR_PAR where USERNAME = ?"), {user})
                                    .toInt()
                                == 0;
    return missing;
}

void TDM::DBInitilize()
{
    const MissingRows missing = missingInitialRows();
    if (missing.federation)
        // The delivered form sets "Standard" are the federation's current ones from the start.
        ExecuteIBSQL(m_ib, QStringLiteral("INSERT INTO T_VERBAND (ID_VB, VERBAND, NAME, REFORMULAR, MAHNFORMULAR) "
                                          "VALUES (1, 'VERBAND', 'AUTOMATISCH', 'Standard', 'Standard')"));
    if (missing.userValues)
        ExecuteIBSQL(m_ib, QStringLiteral("execute procedure P_SET_DEFAULT_PARAMS(?)"), {m_state.CurrentUser});
}

} // namespace qel
