/*
 * Declares the AppContext implementation over TfMain. Each override forwards to the main window or
 * to its modules. The context's own state is the signals object handed out by events(), plus a
 * grid layout store and a mail service that are created lazily.
 */
#pragma once

#include "foundation/app/AppContext.h"

#include <memory>

namespace qel {

// Forward declarations are enough for the unique_ptr members because the destructor is defined in
// the .cpp, where these types are complete.
class DbGridLayoutStore;
class MemoryGridLayoutStore;
class SettingsMailService;
class TfMain;

// The application context of the running program: the main window's operations and the
// modules handed to it. Owned by the main window (TfMain::context()).
class MainWindowContext final : public AppContext {
public:
    explicit MainWindowContext(TfMain& main);
    // Defaulted out of line so the std::unique_ptr members are destroyed where their types are
    // complete.
    ~MainWindowContext() override;

    AppState& state() override;
    TStorage& settings() override;
    db::Database& mainDatabase() override;
    TDM* dataModule() override;
    TADBs& tempTables() override;
    GridLayoutStore& layouts() override;
    TDM_QEL_SEL* pickers() override;
    TDMBu* bookkeeping() override;
    bool connectBookkeeping() override;
    TQELR* reports() override;
    bool printRows(RecordSet& rows, const QString& report) override;
    MailService* mail() override;

    TVEREIN& currentClub() override;
    // The constructor connects this object to the main window's clubChanged and to the year field.
    ContextSignals& events() override { return m_signals; }
    bool checkClub() override;
    void setCurrentClub(int idVe) override;
    void syncClubFollowers(const QStringList& kinds, int idVe) override;

    Prompter& prompter() override;
    QWidget* dialogParent() override;
    void setPercent(qint64 position, qint64 total) override;
    void formScale(QWidget& form) override;
    void setPagePainter(QWidget* control) override;
    void setFreeFieldCaption(QLabel& label, const QString& suffix) override;
    void storeFreeFieldCaption(QLabel& label, const QString& suffix) override;
    bool inputDate(const QString& title, QDate& date) override;
    bool inputPeriod(QDate& from, QDate& to) override;
    QString chooseStatusList() override;

    QWidget* openWindow(const QString& key) override;
    QWidget* openedWindow(const QString& key) const override;
    void adoptWindow(const QString& key, QWidget* window) override;
    void showTable(db::Database& database, const QString& table, const QString& sql) override;
    void showTempTable(const QString& table, const QString& title) override;
    void showTempTableWithPrints(const QString& table, const QList<TablePrint>& prints, const QString& title) override;
    void showText(const QString& extension, const QString& fileName, const QString& folder, const QString& title,
                  const QStringList* lines = nullptr, bool plain = true) override;
    bool showDocument(const QString& path) override;
    QString exportDir() override;
    void closeWindow(const QString& key) override;
    void closeClientDatasets(QObject* owner) override;

    void writeProtocol(const QString& line) override;
    void resetProtocol() override;
    void showProtocol() override;

    std::optional<QString> askPassword() override;
    void endProgram() override;
    void showBackup() override;
    QString checkStructure(const QString& kind, const QString& file, const QString& expectedDate) override;

private:
    // Not owned; every forwarding method goes through this reference.
    TfMain& m_main;
    ContextSignals m_signals;
    // Created on the first layouts() call after the data module is attached; before that,
    // m_memoryLayouts answers.
    std::unique_ptr<DbGridLayoutStore> m_layouts;
    std::unique_ptr<MemoryGridLayoutStore> m_memoryLayouts;
    // Created on the first mail() call.
    std::unique_ptr<SettingsMailService> m_mail;
};

} // namespace qel
