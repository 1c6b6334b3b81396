#pragma once

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/settings/Storage.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace qel::test {

// The application context of a test: a database of the test's own, settings in a temporary
// folder, layouts in memory, a scripted prompter, fresh temporary tables. What the main
// window would do (open a window, show a table, the protocol) is recorded, so tests can
// check it; date, period, status and password answers are set by the test. Without a main
// window the owner of dialogs is null.
//
// While the context lives its scripted prompter is the program's prompter too, so code that
// asks through prompter() and code that asks through the context meet the same answers.
class TestAppContext : public AppContext {
public:
    explicit TestAppContext(db::Database& database);
    ~TestAppContext() override;

    // Sets a setting of section QEL (registered first when it is none of the program's keys;
    // every key of the program is registered with its default from the start).
    void setSetting(const QString& key, const Value& value,
                    tStoragetyp scope = tStoragetyp::stGeneric);

    ScriptedPrompter& scriptedPrompter() { return m_prompter; }

    // Answers of the dialogs the main window would show.
    std::optional<QDate> dateAnswer;
    std::optional<std::pair<QDate, QDate>> periodAnswer;
    QString statusAnswer;
    std::optional<QString> passwordAnswer;
    // What windows the test lets the context open (key -> factory); unknown keys give nullptr.
    QHash<QString, std::function<QWidget*()>> windowFactories;
    // Stand-ins for modules a test provides.
    TDM* dataModuleOverride = nullptr;
    TDM_QEL_SEL* pickersOverride = nullptr;
    TDMBu* bookkeepingOverride = nullptr;
    TQELR* reportsOverride = nullptr;
    MailService* mailOverride = nullptr;
    std::function<bool()> connectBookkeepingFn;
    // The print service of windows below the report module (tests of the reports set it to
    // PrintRowsWithReport); the reports asked for are recorded in printedRows.
    std::function<bool(RecordSet&, const QString&)> printRowsFn;
    QStringList printedRows;

    // What was asked of the context.
    QStringList protocol;
    QStringList openedKeys;
    QStringList shownTables;     // "table|sql"
    QStringList shownTempTables;
    QStringList shownTempTableTitles; // empty: the table's name as its title
    QList<TablePrint> tablePrints; // the print entries of the last table shown with them
    QStringList shownTexts;      // titles
    QList<QStringList> shownTextLines; // the lines shown with each
    QStringList shownDocuments;
    QList<std::pair<QStringList, int>> syncs;
    QList<std::pair<qint64, qint64>> progress;
    QStringList closedWindows;
    QStringList structureChecks; // "kind|file|date"
    QString structureAnswer = QStringLiteral("A"); // what the structure check answers
    int closedDatasetCalls = 0;
    int protocolShows = 0;
    int passwordQuestions = 0;
    int endProgramCalls = 0;
    int backupCalls = 0;

    AppState& state() override { return m_state; }
    TStorage& settings() override { return m_vars; }
    db::Database& mainDatabase() override { return m_db; }
    TDM* dataModule() override { return dataModuleOverride; }
    TADBs& tempTables() override { return m_temp; }
    GridLayoutStore& layouts() override { return m_layouts; }
    TDM_QEL_SEL* pickers() override { return pickersOverride; }
    TDMBu* bookkeeping() override { return bookkeepingOverride; }
    bool connectBookkeeping() override { return connectBookkeepingFn ? connectBookkeepingFn() : false; }
    TQELR* reports() override { return reportsOverride; }
    bool printRows(RecordSet& rows, const QString& report) override;
    MailService* mail() override { return mailOverride; }

    TVEREIN& currentClub() override { return m_club; }
    ContextSignals& events() override { return m_signals; }
    bool checkClub() override;
    void setCurrentClub(int idVe) override;
    void syncClubFollowers(const QStringList& kinds, int idVe) override { syncs.append({kinds, idVe}); }

    Prompter& prompter() override { return m_prompter; }
    QWidget* dialogParent() override { return nullptr; }
    void setPercent(qint64 position, qint64 total) override { progress.append({position, total}); }
    void formScale(QWidget&) override {}
    void setPagePainter(QWidget*) override {}
    void setFreeFieldCaption(QLabel& label, const QString& suffix) override;
    void storeFreeFieldCaption(QLabel&, const QString&) override {}
    bool inputDate(const QString& title, QDate& date) override;
    bool inputPeriod(QDate& from, QDate& to) override;
    QString chooseStatusList() override { return statusAnswer; }

    QWidget* openWindow(const QString& key) override;
    QWidget* openedWindow(const QString& key) const override { return m_open.value(key, nullptr); }
    void adoptWindow(const QString& key, QWidget* window) override;
    void showTable(db::Database&, const QString& table, const QString& sql) override
    {
        shownTables << table + u'|' + sql;
    }
    void showTempTable(const QString& table, const QString& title) override
    {
        shownTempTables << table;
        shownTempTableTitles << title;
    }
    void showTempTableWithPrints(const QString& table, const QList<TablePrint>& prints, const QString& title) override
    {
        shownTempTables << table;
        shownTempTableTitles << title;
        tablePrints = prints;
    }
    void showText(const QString&, const QString&, const QString&, const QString& title, const QStringList* lines,
                  bool) override
    {
        shownTexts << title;
        shownTextLines << (lines ? *lines : QStringList());
    }
    bool showDocument(const QString& path) override
    {
        shownDocuments << path;
        return true;
    }
    QString exportDir() override;

    void closeWindow(const QString& key) override;
    void closeClientDatasets(QObject* owner) override;

    void writeProtocol(const QString& line) override { protocol << line; }
    void resetProtocol() override { protocol.clear(); }
    void showProtocol() override { ++protocolShows; }

    std::optional<QString> askPassword() override
    {
        ++passwordQuestions;
        return passwordAnswer;
    }
    void endProgram() override { ++endProgramCalls; }
    void showBackup() override { ++backupCalls; }
    QString checkStructure(const QString& kind, const QString& file, const QString& expectedDate) override
    {
        structureChecks << kind + u'|' + file + u'|' + expectedDate;
        return structureAnswer;
    }

private:
    db::Database& m_db;
    QTemporaryDir m_dir;
    AppState m_state;
    TStorage m_vars;
    TVEREIN m_club;
    TADBs m_temp;
    MemoryGridLayoutStore m_layouts;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_programPrompter{m_prompter};
    ContextSignals m_signals;
    QHash<QString, QWidget*> m_open;
};

} // namespace qel::test
