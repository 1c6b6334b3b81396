#pragma once

// Clubs with members, plots and land parcels in a database copied from the template, and a
// stand-in for the main window that records what the club windows hand to it.

#include "TestDatabase.h"

#include "federation_clubs/ui/ClubWindowHost.h"
#include "foundation/config/AppState.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QHash>
#include <QLabel>
#include <QPair>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel::test {

// Rows of the tables a club's data live in.
class ClubData {
public:
    explicit ClubData(db::Database& database) : m_db(database) {}

    void club(int id, const QString& verein, const QString& vnr = {})
    {
        ExecuteIBSQL(m_db, "insert into T_VEREINE (ID_VE, VEREIN, NAME, VNR) values (?, ?, ?, ?)",
                     {id, verein, QStringLiteral("Kleingartenverein ") + verein, vnr.isEmpty() ? Value() : Value(vnr)});
    }
    void member(int idMg, int idVe)
    {
        ExecuteIBSQL(m_db, "insert into T_MITGL (ID_MG, ID_VE, NAME) values (?, ?, ?)",
                     {idMg, idVe, QStringLiteral("Mitglied %1").arg(idMg)});
    }
    // A plot; `idMg` Empty for NULL, `kl` Empty for no class, area in square metres.
    void plot(int idPz, int idVe, const Value& idMg, const Value& kl, const QString& area)
    {
        ExecuteIBSQL(m_db, "insert into T_PARZ (ID_PZ, ID_VE, ID_MG, KL, FLAECHE) values (?, ?, ?, ?, ?)",
                     {idPz, idVe, idMg, kl, *Money::parse(area)});
    }
    void parcel(int idFl, int idVe, const QString& area)
    {
        ExecuteIBSQL(m_db, "insert into T_FLURST (ID_FL, ID_VE, FLAECHE) values (?, ?, ?)",
                     {idFl, idVe, *Money::parse(area)});
    }
    // A member's charge and invoice with one position, and the member's work hours.
    void memberBilling(int idMg, int idSoll, int idRe)
    {
        ExecuteIBSQL(m_db, "insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA) values (?, ?, 2024, 1000)", {idSoll, idMg});
        ExecuteIBSQL(m_db, "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG) values (?, ?, ?)",
                     {idRe, QStringLiteral("RE%1").arg(idRe), idMg});
        ExecuteIBSQL(m_db, "insert into T_VE_REPOS (ID_RE, POS, ID_SOLL) values (?, 1, ?)", {idRe, idSoll});
        ExecuteIBSQL(m_db, "insert into T_MITGL_ARBL (ID_MG, JAHR, POS, STUNDEN) values (?, 2024, 1, 5)", {idMg});
    }
    // A charge of the club and a federation invoice to it.
    void clubBilling(int idVe, int idSoll, int idRe)
    {
        ExecuteIBSQL(m_db, "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, ID_KA, BEZUG) values (?, ?, 2024, 1000, 'V')",
                     {idSoll, idVe});
        ExecuteIBSQL(m_db, "insert into T_VB_REKOPF (ID_RE, RENR, ID_VE) values (?, ?, ?)",
                     {idRe, QStringLiteral("VB%1").arg(idRe), idVe});
        ExecuteIBSQL(m_db, "insert into T_VB_REPOS (ID_RE, POS, ID_SOLL) values (?, 1, ?)", {idRe, idSoll});
    }

    // Rows of `table` whose `column` equals the key (names from the tests).
    int count(const QString& table, const QString& column, int key)
    {
        return GetIBSQLResult(m_db, "N", QStringLiteral("select count(*) as N from %1 where %2 = ?").arg(table, column),
                              {key})
            .toInt();
    }
    int count(const QString& table) { return GetIBSQLResult(m_db, "N", "select count(*) as N from " + table).toInt(); }
    Value clubValue(int idVe, const QString& column)
    {
        return GetIBSQLResult(m_db, column, QStringLiteral("select %1 from T_VEREINE where ID_VE = ?").arg(column), {idVe});
    }

private:
    db::Database& m_db;
};

// The main window as the club windows see it: the state, the current club, the settings
// (section QEL, with the keys the club windows read) and a record of what they ask for.
class StandInHost : public ClubWindowHost {
public:
    explicit StandInHost(db::Database& database) : m_db(database), m_verein(m_state)
    {
        m_state.CurrentUser = QStringLiteral("GÄRTNERIN");
        m_state.gjahr = 2024;
        m_settings.setUserFile(m_dir.filePath(QStringLiteral("qeluser.ini")));
        m_settings.setGenericFile(m_dir.filePath(QStringLiteral("qelgeneric.ini")));
        for (const char* key : {"IDVEMAN", "VE_FIBU", "OHNEREKOPF", "UNFALL_JA", "HAFTPFLICHT_JA", "RECHTSSCHUTZ_JA",
                                "WASSER_JA", "STROM_JA"})
            m_settings.CheckItem(QStringLiteral("QEL"), QString::fromLatin1(key), StorageDataType::Boolean, false,
                                 tStoragetyp::stGeneric);
        m_verein.setDatabase(&database);
        m_verein.Refresh();
    }

    void setFlag(const char* key, bool on) { m_settings.WriteItem(QStringLiteral("QEL"), QString::fromLatin1(key), on); }
    void setPickers(TDM_QEL_SEL* pickers) { m_pickers = pickers; }

    AppState& state() override { return m_state; }
    TVEREIN& currentClub() override { return m_verein; }
    TStorage& settings() override { return m_settings; }
    db::Database& mainDatabase() override { return m_db; }
    TDM* dataModule() override { return nullptr; }
    GridLayoutStore* layoutStore() override { return &m_layouts; }
    TDM_QEL_SEL* pickers() override { return m_pickers; }
    QWidget* window() override { return nullptr; }

    void formScale(QWidget&) override {}
    void setPagePainter(QWidget*) override {}
    void setPercent(qint64 position, qint64 total) override { progress << qMakePair(position, total); }
    void setFreeFieldCaption(QLabel& label, const QString& suffix) override
    {
        if (const QString meaning = captions.value(label.objectName() + suffix); !meaning.isEmpty())
            label.setText(meaning);
    }
    void storeFreeFieldCaption(QLabel& label, const QString& suffix) override { storedCaptions << label.objectName() + suffix; }
    void closeClientDatasets(QObject*) override { ++closedDatasets; }
    void syncClubFollowers(int idVe) override { synced << idVe; }
    void showClubInBox(int idVe) override { boxShown << idVe; }
    bool connectBookkeeping() override
    {
        ++bookkeepingConnects;
        return true;
    }

    QList<QPair<qint64, qint64>> progress;
    QHash<QString, QString> captions;
    QStringList storedCaptions;
    QList<int> synced;
    QList<int> boxShown;
    int bookkeepingConnects = 0;
    int closedDatasets = 0;

private:
    db::Database& m_db;
    QTemporaryDir m_dir;
    AppState m_state;
    TVEREIN m_verein;
    TStorage m_settings;
    MemoryGridLayoutStore m_layouts;
    TDM_QEL_SEL* m_pickers = nullptr;
};

} // namespace qel::test
