#pragma once

#include "exchange/mail/MailSettings.h"
#include "shell/options/OptionsValues.h"

#include <QDialog>
#include <QMap>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qel {

struct AppState;
class OptionsColorButton;
class OptionsHost;
class OptionsRadioGroup;
class PasswordAsker;
class TDM;
class TStorage;

// What the mail buttons of the settings dialog do with the connection data of their page;
// the real transport by default.
struct OptionsMailButtons {
    std::function<bool(const MailServerSettings&)> testSmtp;     // "Verbindung testen" (sending)
    std::function<bool(const MailServerSettings&)> sendTestMail; // "Testmail senden"
    std::function<bool(const MailServerSettings&)> testPop3;     // "Verbindung testen" (mailbox)
};
OptionsMailButtons DefaultMailButtons();

// What the settings dialog works on. vars and state are required; the rest may be left empty:
// without a data module the database parts (test-environment flag, the invoice check, the
// journal deletion, the place list) are left out; without a host nothing of the main window
// changes at once; without an asker the password dialogs are shown.
struct OptionsContext {
    TStorage* vars = nullptr;
    AppState* state = nullptr;
    TDM* dm = nullptr;
    OptionsHost* host = nullptr;
    PasswordAsker* passwords = nullptr;
    OptionsMailButtons mail = DefaultMailButtons();
};

// "Einstellungen": the local settings of this workstation and user and the public settings of
// the installation, loaded from the settings store when the dialog opens and stored by
// "Übernehmen". A few controls act at once (journal deletion, service mode, admin menu,
// password changes, the state icon); everything else is stored only by "Übernehmen".
class TfOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfOptions(const OptionsContext& context, QWidget* parent = nullptr);
    ~TfOptions() override;

    // The control bound to a key ("QEL/SMTPPORT", "GRID/ODDCOL", ...); nullptr for none.
    QWidget* control(const QString& key) const;
    QStringList controlKeys() const;

    // The controls' contents as values, and back.
    OptionsValues values() const;
    void setValues(const OptionsValues& values);

    QTabWidget* pages() const { return m_pages; }
    QTabWidget* localPages() const { return m_localPages; }
    QTabWidget* publicPages() const { return m_publicPages; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }
    QComboBox* stateBox(int index) const { return m_states[index]; }
    OptionsRadioGroup* editionGroup() const { return m_edition; }
    QCheckBox* testEnvironmentBox() const { return m_testEnv; }
    QCheckBox* adminBox() const { return m_admin; }
    QPushButton* smtpTestButton() const { return m_smtpTest; }
    QPushButton* testMailButton() const { return m_testMail; }
    QPushButton* pop3TestButton() const { return m_pop3Test; }
    QPushButton* programPasswordButton() const { return m_programPassword; }
    QPushButton* bookkeepingPasswordButton() const { return m_bookkeepingPassword; }
    QToolButton* stateIconButton() const { return m_stateIcon; }
    // Whether a federal-state box was changed since the dialog opened.
    bool statesChanged() const;

public slots:
    // Every control from the store (done when the dialog is created).
    void load();
    // "Übernehmen": checks the numbers, stores everything, lets the main window take the new
    // values and closes. A bad number is shown and nothing is stored; the dialog stays open.
    void apply();

private:
    struct Binding {
        QString key;
        QWidget* widget;
        std::function<void(const OptionsValues&)> load;
        std::function<void(OptionsValues&)> save;
    };

    void buildForm();
    QWidget* page(QTabWidget* tabs, const QString& title, QFormLayout*& form);
    void bind(const QString& key, QWidget* widget, std::function<void(const OptionsValues&)> load,
              std::function<void(OptionsValues&)> save);
    QLineEdit* textEdit(QFormLayout* form, const QString& caption, const QString& key, QString OptionsValues::*member,
                        bool masked = false);
    QLineEdit* pathEdit(QFormLayout* form, const QString& caption, const QString& key, QString OptionsValues::*member,
                        bool folder);
    QCheckBox* flagBox(QFormLayout* form, const QString& caption, const QString& key, bool OptionsValues::*member);
    OptionsRadioGroup* choiceGroup(QFormLayout* form, const QString& title, const QStringList& items,
                                   const QString& key, int OptionsValues::*member);
    QComboBox* codeBox(QFormLayout* form, const QString& caption, const QStringList& items, const QString& key,
                       QString OptionsValues::*member);
    OptionsColorButton* colourButton(QFormLayout* form, const QString& caption, const QString& key,
                                     int OptionsValues::*member);

    void buildFolders();
    void buildMailSending();
    void buildMailReceiving();
    void buildBackup();
    void buildGrid();
    void buildPayments();
    void buildMiscellaneous();
    void buildPrinting();
    void buildPresets();
    void buildGeneral();
    void buildPasswords();
    void buildDatabase();

    void stateSelected(int box);
    void updateStateBoxes();
    void setStateIcon();
    void journalClicked(bool checked);
    void serviceModeClicked(bool checked);
    void adminClicked();
    void changePassword(bool program);
    void runMailButton(bool smtp, const std::function<bool(const MailServerSettings&)>& action);
    void editionClicked();
    bool mainDatabaseConnected() const;

    OptionsContext m_context;
    std::unique_ptr<PasswordAsker> m_ownAsker;
    std::vector<Binding> m_bindings;
    QMap<QString, QWidget*> m_controls;
    QString m_loadedStates[3];
    bool m_stateSelected = false;

    QTabWidget* m_pages = nullptr;
    QTabWidget* m_localPages = nullptr;
    QTabWidget* m_publicPages = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
    QComboBox* m_states[3] = {};
    QToolButton* m_stateIcon = nullptr;
    OptionsRadioGroup* m_edition = nullptr;
    int m_loadedEdition = 0;
    QComboBox* m_currency = nullptr;
    QCheckBox* m_testEnv = nullptr;
    QCheckBox* m_admin = nullptr;
    QCheckBox* m_journal = nullptr;
    QCheckBox* m_serviceMode = nullptr;
    QCheckBox* m_pflichtPassiv = nullptr;
    QCheckBox* m_renr = nullptr;
    QPushButton* m_smtpTest = nullptr;
    QPushButton* m_testMail = nullptr;
    QPushButton* m_pop3Test = nullptr;
    QPushButton* m_programPassword = nullptr;
    QPushButton* m_bookkeepingPassword = nullptr;
};

// The main menu's "Einstellungen": the dialog, modal over the parent; true when the user
// stored the settings with "Übernehmen".
bool ShowOptions(QWidget* parent, const OptionsContext& context);

} // namespace qel
