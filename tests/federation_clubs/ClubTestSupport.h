#pragma once

// Clubs with members, plots and land parcels in a database copied from the template, and a
// context that records what the club windows ask of the program.

#include "TestAppContext.h"
#include "TestDatabase.h"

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
        ExecuteIBSQL(m_db, "insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN) values (?, '2024-05-04', 1, 5)", {idMg});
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

// The program as the club windows see it: the test context with the settings the club windows
// read (section QEL) and a record of what they ask of the main window.
class ClubTestContext : public TestAppContext {
public:
    explicit ClubTestContext(db::Database& database) : TestAppContext(database)
    {
        state().gjahr = 2024;
        // Every switch the club windows read starts off.
        for (const char* key : {"IDVEMAN", "VE_FIBU", "OHNEREKOPF", "UNFALL_JA", "HAFTPFLICHT_JA", "RECHTSSCHUTZ_JA",
                                "WASSER_JA", "STROM_JA"})
            setFlag(key, false);
        currentClub().Refresh();
    }

    void setFlag(const char* key, bool on) { settings().WriteItem(QStringLiteral("QEL"), QString::fromLatin1(key), on); }
    void setPickers(TDM_QEL_SEL* pickers) { pickersOverride = pickers; }

    void setFreeFieldCaption(QLabel& label, const QString& suffix) override
    {
        if (const QString meaning = captions.value(label.objectName() + suffix); !meaning.isEmpty())
            label.setText(meaning);
    }
    void storeFreeFieldCaption(QLabel& label, const QString& suffix) override { storedCaptions << label.objectName() + suffix; }
    void syncClubFollowers(const QStringList& kinds, int idVe) override
    {
        TestAppContext::syncClubFollowers(kinds, idVe);
        synced << idVe;
    }
    void setCurrentClub(int idVe) override
    {
        boxShown << idVe;
        TestAppContext::setCurrentClub(idVe);
    }
    bool connectBookkeeping() override
    {
        ++bookkeepingConnects;
        return true;
    }

    QHash<QString, QString> captions;
    QStringList storedCaptions;
    QList<int> synced;
    QList<int> boxShown;
    int bookkeepingConnects = 0;
};

} // namespace qel::test
