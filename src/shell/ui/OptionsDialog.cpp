/*
 * A settings dialog that lays out form pages under two tab groups, local and public settings, and
 * ties each control to one member of OptionsValues through bind(), which records a key, the
 * widget, a load function and a save function. load() reads the stored values with
 * LoadOptionsValues, pushes them through every binding, and then fills the controls that are not
 * bound: edition, test-environment flag and admin menu. apply() gathers a fresh OptionsValues from
 * all bindings, checks it, writes it to the store, the application state and the host, and accepts
 * the dialog only if nothing threw. Some controls act at once instead of waiting for apply:
 * service mode, journals, admin menu, password changes and the mail tests.
 */
#include "shell/ui/OptionsDialog.h"

#include "exchange/mail/MailServerChecks.h"
#include "foundation/config/AppState.h"
#include "foundation/config/Edition.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/GridColors.h"
#include "foundation/settings/Storage.h"
#include "foundation/interaction/Prompter.h"
#include "shell/options/FederalStates.h"
#include "shell/options/MailServerFromSettings.h"
#include "shell/options/OptionsActions.h"
#include "shell/options/OptionsHost.h"
#include "shell/options/Passwords.h"
#include "shell/ui/OptionsWidgets.h"
#include "shell/ui/PasswordDialogs.h"
#include "foundation/forms/EscapeQuestion.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qel {

namespace {

using V = OptionsValues;

const QString QEL = QStringLiteral("QEL");

// Builds the binding and lookup key as "section/name"; key("QEL", "USERDIR") gives "QEL/USERDIR".
QString key(const char* section, const char* name)
{
    return QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(name);
}

// Shows the text in the box: its item, or the text added as an item when the box lacks it.
void setComboText(QComboBox* box, const QString& text)
{
    // An empty text is not added. If no item is empty, findText returns -1 and the box ends with
    // no selection. The first state box, with AllStates() and the states, therefore shows nothing
    // for an empty value, while the other two select their empty first item.
    int index = box->findText(text);
    if (index < 0 && !text.isEmpty()) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// A row of buttons placed under a form.
QHBoxLayout* buttonRow(QFormLayout* form)
{
    // addRow with a layout spans both columns of the form, so the buttons sit under the captions
    // and fields.
    auto* row = new QHBoxLayout;
    form->addRow(row);
    return row;
}

const QString kServiceModeQuestion = QStringLiteral(
    "Im Servicemode wird der direkte Zugriff auf einzelne Tabellen\n"
    "ermöglicht. Änderungen in diesem Modus erfordern genaue Kenntnisse\n"
    "der gesamten Struktur der SQL-Datenbank und der Zusammenhänge\n"
    "zwischen den einzelnen Tabellen.\n"
    "\n"
    "Wenn hier Fehler gemacht werden, kann die gesamte Datenbank damit\n"
    "schlagartig unbrauchbar werden!\n"
    "Bitte aktivieren Sie diesen Modus nur, wenn Sie über die \n"
    "erforderlichen Kenntnisse verfügen!\n"
    "Aktivieren?");

const QString kEditionHint = QStringLiteral(
    "Ändern Sie die Version nicht, wenn schon Daten eingegeben wurden!\n"
    "Es kann ansonsten zu Datenverlusten kommen.\n"
    "Zur korrekten Programmfunktion muss nach einem Wechsel\n"
    "der Programmversion das Programm neu gestartet werden!");

} // namespace

// Fills the mail buttons with the shipped SMTP, test-mail and POP3 checks, for callers that build
// an OptionsContext themselves.
OptionsMailButtons DefaultMailButtons()
{
    return {TestSMTPConnection, SendTestMail, TestPOP3Connection};
}

// Throws before anything is built if the store or the state is missing. When no password asker is
// supplied, the dialog creates its own and keeps it in m_ownAsker, so the pointer set into the
// context lives as long as the dialog. The form must be built before load(), because load() only
// reaches controls through the bindings.
TfOptions::TfOptions(const OptionsContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    if (!m_context.vars || !m_context.state)
        throw Error(QStringLiteral("Die Einstellungen können ohne Einstellungsspeicher nicht geöffnet werden."));
    if (!m_context.passwords) {
        m_ownAsker = std::make_unique<DialogPasswordAsker>(this);
        m_context.passwords = m_ownAsker.get();
    }
    setWindowTitle(QStringLiteral("Einstellungen"));
    buildForm();
    load();
    // Escape asks before it drops what was typed, as on the other forms.
    EscapeQuestion::askOnChangedFields(*this);
}

TfOptions::~TfOptions() = default;

// --- building -------------------------------------------------------------------------------

void TfOptions::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // Übernehmen runs apply(), which closes the dialog only after a successful write. Abbrechen
    // rejects and writes nothing.
    m_apply = new QPushButton(QStringLiteral("Übernehmen"), this);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setToolTip(QStringLiteral("Bricht ohne Speichern der Veränderungen ab"));
    top->addWidget(m_apply);
    top->addWidget(m_cancel);
    top->addStretch();
    layout->addLayout(top);
    connect(m_apply, &QPushButton::clicked, this, &TfOptions::apply);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The two inner tab widgets are created without a parent; addTab hands them to m_pages, which
    // then owns them.
    m_pages = new QTabWidget(this);
    m_localPages = new QTabWidget;
    m_publicPages = new QTabWidget;
    m_pages->addTab(m_localPages, QStringLiteral("Lokale Einstellungen"));
    m_pages->addTab(m_publicPages, QStringLiteral("Öffentliche Einstellungen"));
    layout->addWidget(m_pages);

    // This order fixes the tab order and also the order of m_bindings, which values(), setValues()
    // and controlKeys() follow.
    buildFolders();
    buildMailSending();
    buildMailReceiving();
    buildBackup();
    buildGrid();
    buildPayments();
    buildMiscellaneous();
    buildPrinting();
    buildPresets();
    buildGeneral();
    buildPasswords();
    buildDatabase();
    resize(760, 620);
}

// Puts the form in a resizable scroll area so that long pages scroll. The form comes back through
// the reference parameter; the content widget that is returned is not used by the build methods
// here.
QWidget* TfOptions::page(QTabWidget* tabs, const QString& title, QFormLayout*& form)
{
    auto* content = new QWidget;
    form = new QFormLayout(content);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    tabs->addTab(scroll, title);
    return content;
}

// Appends a binding and maps the key to the widget. A repeated key adds a second binding, but
// insert replaces the map entry, so control() then returns the later widget.
void TfOptions::bind(const QString& key, QWidget* widget, std::function<void(const OptionsValues&)> load,
                     std::function<void(OptionsValues&)> save)
{
    m_bindings.push_back({key, widget, std::move(load), std::move(save)});
    m_controls.insert(key, widget);
}

// load copies the OptionsValues member into the edit and save copies the edit's text back. The
// value stays text here; turning it into a number happens in apply() or in the check.
QLineEdit* TfOptions::textEdit(QFormLayout* form, const QString& caption, const QString& key,
                               QString OptionsValues::*member, bool masked)
{
    auto* edit = new QLineEdit;
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    form->addRow(caption, edit);
    bind(key, edit, [edit, member](const V& v) { edit->setText(v.*member); },
         [edit, member](V& v) { v.*member = edit->text(); });
    return edit;
}

// The "..." button opens a folder or a file chooser that starts at the current text. A cancelled
// choice returns no value and the text stays as it was.
QLineEdit* TfOptions::pathEdit(QFormLayout* form, const QString& caption, const QString& key,
                               QString OptionsValues::*member, bool folder)
{
    auto* edit = new QLineEdit;
    auto* choose = new QToolButton;
    choose->setText(QStringLiteral("..."));
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(choose);
    form->addRow(caption, row);
    connect(choose, &QToolButton::clicked, this, [edit, caption, folder] {
        const std::optional<QString> chosen = folder ? prompter().chooseFolder(caption, edit->text())
                                                     : prompter().chooseOpenFile(caption, edit->text());
        if (chosen)
            edit->setText(*chosen);
    });
    bind(key, edit, [edit, member](const V& v) { edit->setText(v.*member); },
         [edit, member](V& v) { v.*member = edit->text(); });
    return edit;
}

// The caption sits on the check box itself, so the row spans both columns.
QCheckBox* TfOptions::flagBox(QFormLayout* form, const QString& caption, const QString& key,
                              bool OptionsValues::*member)
{
    auto* box = new QCheckBox(caption);
    form->addRow(box);
    bind(key, box, [box, member](const V& v) { box->setChecked(v.*member); },
         [box, member](V& v) { v.*member = box->isChecked(); });
    return box;
}

// Stores the index of the chosen radio button in an int member.
OptionsRadioGroup* TfOptions::choiceGroup(QFormLayout* form, const QString& title, const QStringList& items,
                                          const QString& key, int OptionsValues::*member)
{
    auto* group = new OptionsRadioGroup(title, items);
    form->addRow(group);
    bind(key, group, [group, member](const V& v) { group->setItemIndex(v.*member); },
         [group, member](V& v) { v.*member = group->itemIndex(); });
    return group;
}

QComboBox* TfOptions::codeBox(QFormLayout* form, const QString& caption, const QStringList& items, const QString& key,
                              QString OptionsValues::*member)
{
    auto* box = new QComboBox;
    box->addItems(items);
    form->addRow(caption, box);
    // The store keeps the first letter; the box shows the item it stands for.
    bind(key, box,
         [box, member](const V& v) {
             // Picks the first item whose FirstLetterCode equals that of the stored value. An
             // empty stored value skips the loop and falls to setComboText, which selects an empty
             // item where the list has one. Saving writes the whole item text, not the letter.
             const QString stored = v.*member;
             for (int i = 0; i < box->count(); ++i) {
                 if (!stored.isEmpty() && FirstLetterCode(box->itemText(i)) == FirstLetterCode(stored)) {
                     box->setCurrentIndex(i);
                     return;
                 }
             }
             setComboText(box, stored);
         },
         [box, member](V& v) { v.*member = box->currentText(); });
    return box;
}

// The colour is kept as an int in OptionsValues and handed to the button unchanged.
OptionsColorButton* TfOptions::colourButton(QFormLayout* form, const QString& caption, const QString& key,
                                            int OptionsValues::*member)
{
    auto* button = new OptionsColorButton;
    form->addRow(caption, button);
    bind(key, button, [button, member](const V& v) { button->setColor(v.*member); },
         [button, member](V& v) { v.*member = button->color(); });
    return button;
}

void TfOptions::buildFolders()
{
    QFormLayout* form = nullptr;
    page(m_localPages, QStringLiteral("Verzeichnisse"), form);
    // The last argument true opens a folder chooser; false, as for the certificate files, opens a
    // file chooser.
    pathEdit(form, QStringLiteral("Verzeichnis für nutzerspezif. Einstellungen:"), key("QEL", "USERDIR"), &V::userDir, true);
    pathEdit(form, QStringLiteral("Verzeichnis für Serienbrief-Vorlagen:"), key("QEL", "DOTDIR"), &V::dotDir, true);
    pathEdit(form, QStringLiteral("Verzeichnis für XML-Dateien:"), key("QEL", "XMLDIR"), &V::xmlDir, true);
    pathEdit(form, QStringLiteral("Verzeichnis für Export-Dateien:"), key("QEL", "EXPORTDIR"), &V::exportDir, true);
}

void TfOptions::buildMailSending()
{
    QFormLayout* form = nullptr;
    page(m_localPages, QStringLiteral("E-Mail Versenden"), form);
    textEdit(form, QStringLiteral("SMTP-Server (Host):"), key("QEL", "SMTPSERVER"), &V::smtpServer);
    textEdit(form, QStringLiteral("User-Name / Mail Account:"), key("QEL", "SMTPUSER"), &V::smtpUser);
    textEdit(form, QStringLiteral("Paßwort:"), key("QEL", "SMTPPW"), &V::smtpPassword, true);
    // The placeholder shows the usual port only while the field is empty; an empty value is stored
    // as empty.
    textEdit(form, QStringLiteral("Port"), key("QEL", "SMTPPORT"), &V::smtpPort)->setPlaceholderText(QStringLiteral("25"));
    flagBox(form, QStringLiteral("Server erfordert Authentifizierung"), key("QEL", "SMTPAUTH"), &V::smtpAuth);
    flagBox(form, QStringLiteral("Beim Rechnungsversand Empfangsbestätigung der Mail anfordern"),
            key("QEL", "SMTPEMPFBEST"), &V::smtpReceipt);
    flagBox(form, QStringLiteral("Anmeldung ohne Verschlüsselung erlauben (Paßwort wird lesbar übertragen)"),
            key("QEL", "SMTPPLAIN"), &V::smtpPlain);
    pathEdit(form, QStringLiteral("Zertifikatsdatei (PEM) für diesen Server, leer = System:"), key("QEL", "SMTPCAFILE"),
             &V::smtpCaFile, false);

    QHBoxLayout* buttons = buttonRow(form);
    m_smtpTest = new QPushButton(QStringLiteral("Verbindung testen"));
    m_testMail = new QPushButton(QStringLiteral("Testmail senden"));
    buttons->addWidget(m_smtpTest);
    buttons->addWidget(m_testMail);
    buttons->addStretch();
    // Both SMTP buttons pass true, so runMailButton builds SMTP settings from what the form shows
    // right now, saved or not.
    connect(m_smtpTest, &QPushButton::clicked, this, [this] { runMailButton(true, m_context.mail.testSmtp); });
    connect(m_testMail, &QPushButton::clicked, this, [this] { runMailButton(true, m_context.mail.sendTestMail); });

    // No helper exists for multi-line text, so the memo is bound by hand. The labels below it list
    // the placeholders that the template may contain.
    auto* memo = new QPlainTextEdit;
    form->addRow(new QLabel(QStringLiteral("Mailtextmuster für Rechnungsversand:")));
    form->addRow(memo);
    form->addRow(new QLabel(QStringLiteral("[ANREDE], [BANREDE],[VORNAME], [NAME], ")));
    form->addRow(new QLabel(QStringLiteral("[JAHR], [ZZIEL], [SUMME] ")));
    bind(key("QEL", "MAILTEXT"), memo, [memo](const V& v) { memo->setPlainText(v.mailText); },
         [memo](V& v) { v.mailText = memo->toPlainText(); });
}

void TfOptions::buildMailReceiving()
{
    QFormLayout* form = nullptr;
    page(m_localPages, QStringLiteral("E-Mail Empfangen"), form);
    textEdit(form, QStringLiteral("POP-Server (Host):"), key("QEL", "POPSERVER"), &V::popServer);
    textEdit(form, QStringLiteral("Paßwort zum Abholen der Mails:"), key("QEL", "POPPW"), &V::popPassword, true);
    textEdit(form, QStringLiteral("Eigene E-Mail-Adresse:"), key("QEL", "MY_EMAIL"), &V::myEmail);
    textEdit(form, QStringLiteral("Port"), key("QEL", "POPPORT"), &V::popPort)->setPlaceholderText(QStringLiteral("110"));
    choiceGroup(form, QStringLiteral(" Modus für Postfach-Abfrage"),
                {QStringLiteral("Beim Programmstart"), QStringLiteral("Zyklisch im Intervall"), QStringLiteral("Manuell ")},
                key("QEL", "POPMODUS"), &V::popMode);
    textEdit(form, QStringLiteral("Zyklische Abfrage Postfach in Minuten:"), key("QEL", "POPINTERVALL"), &V::popInterval)
        ->setPlaceholderText(QStringLiteral("30"));
    flagBox(form, QStringLiteral("Anmeldung ohne Verschlüsselung erlauben (Paßwort wird lesbar übertragen)"),
            key("QEL", "POPPLAIN"), &V::popPlain);
    pathEdit(form, QStringLiteral("Zertifikatsdatei (PEM) für diesen Server, leer = System:"), key("QEL", "POPCAFILE"),
             &V::popCaFile, false);

    QHBoxLayout* buttons = buttonRow(form);
    m_pop3Test = new QPushButton(QStringLiteral("Verbindung testen"));
    buttons->addWidget(m_pop3Test);
    buttons->addStretch();
    // false selects the POP3 settings for the connection test.
    connect(m_pop3Test, &QPushButton::clicked, this, [this] { runMailButton(false, m_context.mail.testPop3); });
}

void TfOptions::buildBackup()
{
    QFormLayout* form = nullptr;
    page(m_localPages, QStringLiteral("Datensicherung"), form);
    textEdit(form, QStringLiteral("Vorgabe für Dateiname:"), key("QEL", "BACKUPFILE"), &V::backupFile);

    auto* manual = new QGroupBox(QStringLiteral("Manuelle Datensicherung"));
    auto* manualForm = new QFormLayout(manual);
    textEdit(manualForm, QStringLiteral("aus Sicht des SQL-Servers:"), key("QEL", "SBACKUPDIR"), &V::backupDir);
    form->addRow(manual);

    auto* automatic = new QGroupBox(QStringLiteral("Automatische Datensicherung"));
    auto* autoForm = new QFormLayout(automatic);
    flagBox(autoForm, QStringLiteral("automatische Datensicherung aktiviert"), key("QEL", "AUTOBACKUP"), &V::autoBackup);
    choiceGroup(autoForm, QStringLiteral(" Modus "),
                {QStringLiteral("Bei Programmstart"), QStringLiteral("Bei Programmende"), QStringLiteral("Zyklisch")},
                key("QEL", "AUTOBACKUPMODE"), &V::autoBackupMode);
    textEdit(autoForm, QStringLiteral("Intervall in Minuten:"), key("QEL", "BACKUPINTERVALL"), &V::backupInterval);
    textEdit(autoForm, QStringLiteral("Maximale Anzahl gespeicherter Sicherungsdateien:"), key("QEL", "BACKUPCOUNT"),
             &V::backupCount);
    textEdit(autoForm, QStringLiteral("aus Sicht des SQL-Servers:"), key("QEL", "SAUTOBACKUPDIR"), &V::autoBackupDir);
    flagBox(autoForm, QStringLiteral("bei automatischer Datensicherung FIBU aller Vereine sichern"),
            key("QEL", "AUTOFIBUALL"), &V::autoFibuAll);
    form->addRow(automatic);
}

void TfOptions::buildGrid()
{
    QFormLayout* form = nullptr;
    page(m_localPages, QStringLiteral("Tabellen-Gitter"), form);
    colourButton(form, QStringLiteral("Farbe ungerade Zeilen:"), key("GRID", "ODDCOL"), &V::oddColor);
    colourButton(form, QStringLiteral("Farbe gerade Zeilen:"), key("GRID", "EVCOL"), &V::evenColor);
    colourButton(form, QStringLiteral("Farbe hervorgehobene Zeilen:"), key("GRID", "MARKCOL"), &V::markColor);
    colourButton(form, QStringLiteral("Farbe von Archivsätzen:"), key("GRID", "ARCHCOL"), &V::archColor);
    flagBox(form, QStringLiteral("Anzeige Zeilenlinien:"), key("GRID", "ROWLINES"), &V::rowLines);
    flagBox(form, QStringLiteral("Anzeige Spaltenlinien:"), key("GRID", "COLLINES"), &V::colLines);
    flagBox(form, QStringLiteral("Anzeige Filter als Spaltenköpfe:"), key("GRID", "FILTERLINES"), &V::filterLines);
    textEdit(form, QStringLiteral("Schriftgröße in Pixel:"), key("GRID", "FONTSIZE"), &V::fontSize);
    // The form factor sits on the grid page but is stored in the QEL section.
    textEdit(form, QStringLiteral("Prozentuale Formgröße:"), key("QEL", "FORMFAKTOR"), &V::formFactor);
}

void TfOptions::buildPayments()
{
    QFormLayout* form = nullptr;
    page(m_localPages, QStringLiteral("Lastschriften/Überweisungen"), form);
    textEdit(form, QStringLiteral("Vorgabe für Dateiname DTAUS-Datei:"), key("DTAUS", "DTAUSFILE"), &V::dtausFile);
    textEdit(form, QStringLiteral("Vorgabe für Dateiname DTAUS-Protokolldatei:"), key("DTAUS", "DTAUSPROTOFILE"),
             &V::dtausProtoFile);
    textEdit(form, QStringLiteral("Verzeichnis für SEPA- u. DTAUS-Dateien:"), key("SEPA", "SEPADIR"), &V::sepaDir);
    textEdit(form, QStringLiteral("Dateiname SEPA-Lastschrift-XML-Datei:"), key("SEPA", "SEPALFILE"), &V::sepaLFile);
    textEdit(form, QStringLiteral("Dateiname SEPA-Überweisung-XML-Datei:"), key("SEPA", "SEPAGFILE"), &V::sepaGFile);
    flagBox(form, QStringLiteral("Lastschriften und Überweisungen im SEPA-Format:"), key("SEPA", "SEPAON"), &V::sepaOn);
    // Hidden but still bound, so the loaded value passes unchanged through values() and is stored
    // again.
    flagBox(form, QStringLiteral("SEPA-Zahlungsverkehr auch ohne BIC (nur IBAN)"), key("SEPA", "OBIC"), &V::withoutBic)
        ->setVisible(false);
    // The tooltip names the pain message versions that each choice stands for.
    codeBox(form, QStringLiteral("SEPA-Format:"), {QStringLiteral("aktuell"), QStringLiteral("2009")}, key("SEPA", "SEPAFORMAT"),
            &V::sepaFormat)
        ->setToolTip(QStringLiteral("aktuell: pain.008.001.08 und pain.001.001.09, wie deutsche Banken sie annehmen; "
                                    "2009: pain.008.001.02 und pain.001.002.03 für Programme, die nur diese lesen"));
}

void TfOptions::buildMiscellaneous()
{
    QFormLayout* form = nullptr;
    page(m_localPages, QStringLiteral("Sonstiges"), form);
    flagBox(form, QStringLiteral("Bei Wechsel von Benutzerstatus eines Mitglieds Wechsel in Bemerkung protokollieren:"),
            key("QEL", "STATUSPROTO"), &V::statusProto);
    flagBox(form, QStringLiteral("Bei Anlegen neuer Mitglieder automatisch eine Mitgliedernummer (MNR) vergeben:"),
            key("QEL", "AUTOMNR"), &V::autoMnr);
    flagBox(form, QStringLiteral("Beim Starten des Programm letzten Verein automatisch einstellen:"),
            key("QEL", "AUTOVEREIN"), &V::autoVerein);
    // Not bound: this flag is read from and written to the main database in load() and apply(),
    // not to the store.
    m_testEnv = new QCheckBox(QStringLiteral("Hinweis Testumgebung in Titel:"));
    form->addRow(m_testEnv);
    // clicked fires only on a user click, not on setChecked, so loading a stored true does not
    // show the service-mode question.
    m_serviceMode = flagBox(form, QStringLiteral("Servicemodus: (direkter Tabellenzugriff, nur für eingewiesene Nutzer)"),
                            key("QEL", "SERVICEMODE"), &V::serviceMode);
    connect(m_serviceMode, &QCheckBox::clicked, this, &TfOptions::serviceModeClicked);
    pathEdit(form, QStringLiteral("Pfad zur Programm-Verknüpfung für Serienbriefe:"), key("QEL", "WORDPROC"),
             &V::wordProc, false);
    textEdit(form, QStringLiteral("Dateiendung für Serienbrief-Vorlagen:"), key("QEL", "SBVORLAGE"), &V::sbVorlage);
    textEdit(form, QStringLiteral("Anzeigedauer Programm-Hinweise (Millisekunden):"), key("QEL", "HINTHIDE"),
             &V::hintHide);
}

void TfOptions::buildPrinting()
{
    QFormLayout* form = nullptr;
    page(m_localPages, QStringLiteral("Druckeinstellungen"), form);
    flagBox(form, QStringLiteral("Bei Rechnungen an Mitglieder Vereinsfeld ZUSATZ in Absender einfügen:"),
            key("QEL", "ZUSATZABS"), &V::zusatzAbs);
    flagBox(form, QStringLiteral("Bei Listen jeden Verein auf neuer Seite:"), key("QEL", "NEWPAGEV"), &V::newPageV);
    flagBox(form,
            QStringLiteral("Bei Rechnungen Schriftarten in PDF einbetten (für Fremddruck als Dienstleistung wichtig):"),
            key("QEL", "EMBEDDEDFONTS"), &V::embeddedFonts);
    flagBox(form, QStringLiteral("Rechnungen ohne Rechnungskopf drucken (für. Vordrucke)"), key("QEL", "OHNEREKOPF"),
            &V::ohneReKopf);
    flagBox(form, QStringLiteral("Bei Rechnungen Bankverbindung mit \"X\" maskieren (Datenschutz):"),
            key("QEL", "RE_BANK_X"), &V::reBankX);
    flagBox(form,
            QStringLiteral("Druck über Filecache (nur bei Speicherproblemen beim Druck) Nach Änderung bitte Neustart!"),
            key("QEL", "FR_FILECACHE"), &V::frFileCache);
    flagBox(form, QStringLiteral("Druckvorschau wird maximiert angezeigt:"), key("QEL", "PREVIEWMAX"), &V::previewMax);
    textEdit(form, QStringLiteral("Fensterbreite Vorschau (Pixel):"), key("QEL", "PREVIEWWIDTH"), &V::previewWidth);
    textEdit(form, QStringLiteral("Fensterhöhe Vorschau (Pixel):"), key("QEL", "PREVIEWHIGHT"), &V::previewHeight);
    flagBox(form, QStringLiteral("Bei Mitgliederrechnungen BEREICH in Parzellenbez. einschließen"),
            key("QEL", "BEREICH_IN_RECHN"), &V::bereichInRechn);
    flagBox(form,
            QStringLiteral("Bei VB-Rechnungen mit mehreren Flurstücken nur eine Summenpos. u. Fl.-Liste als Anhang :"),
            key("QEL", "VBRE_FLLIST"), &V::vbReFlList);
    flagBox(form, QStringLiteral("Bei Rechnungen Girocode mitdrucken"), key("QEL", "GIROCODE"), &V::giroCode);
    // One decimal between 0.1 and 10.0. The spin box clamps a loaded value outside that range, so
    // saving writes the clamped value.
    auto* scale = new QDoubleSpinBox;
    scale->setDecimals(1);
    scale->setRange(0.1, 10.0);
    scale->setSingleStep(0.1);
    form->addRow(QStringLiteral("Skalierung"), scale);
    bind(key("QEL", "GIROSCALE"), scale, [scale](const V& v) { scale->setValue(v.giroScale); },
         [scale](V& v) { v.giroScale = scale->value(); });
    textEdit(form, QStringLiteral("Postfix"), key("QEL", "GIROPFIX"), &V::giroPfix)->setPlaceholderText(QStringLiteral("APP"));
}

void TfOptions::buildPresets()
{
    QFormLayout* form = nullptr;
    page(m_localPages, QStringLiteral("Voreinstellungen"), form);
    flagBox(form, QStringLiteral("Bei neuen Parzelle automatisch Wasseranschluss setzen:"), key("QEL", "WASSER_JA"),
            &V::wasserJa);
    flagBox(form, QStringLiteral("Bei neuen Parzelle automatisch Stromanschluss setzen:"), key("QEL", "STROM_JA"),
            &V::stromJa);
    flagBox(form, QStringLiteral("Bei neuen Mitgliedern automatisch Unfallversicherung setzen:"),
            key("QEL", "UNFALL_JA"), &V::unfallJa);
    flagBox(form, QStringLiteral("Bei neuen Mitgliedern automatisch Haftpflichtversicherung  setzen:"),
            key("QEL", "HAFTPFLICHT_JA"), &V::haftpflichtJa);
    flagBox(form, QStringLiteral("Bei neuen Mitgliedern automatisch Rechtsschutzversicherung  setzen:"),
            key("QEL", "RECHTSSCHUTZ_JA"), &V::rechtsschutzJa);
    flagBox(form, QStringLiteral("Prüfung auf doppelte/vorhandene MNR in Mitgliedermaske:"), key("QEL", "CHECK_MNR"),
            &V::checkMnr);
    // The empty last item lets "no preset" be shown and chosen; setComboText selects it for an
    // empty stored value.
    codeBox(form, QStringLiteral("Zahlart bei neuen Mitgliedern:"),
            {QStringLiteral("Lastschrift"), QStringLiteral("Überweisung"), QStringLiteral("Barzahlung"),
             QStringLiteral("Ratenzahlung"), QString()},
            key("QEL", "ZAHLART"), &V::zahlArt);
    codeBox(form, QStringLiteral("Zahlungsweise bei neuen Mitgliedern:"),
            {QStringLiteral("Jährlich"), QStringLiteral("Halbjährlich"), QString()}, key("QEL", "ZAHLMODUS"),
            &V::zahlModus);
}

void TfOptions::buildGeneral()
{
    QFormLayout* form = nullptr;
    page(m_publicPages, QStringLiteral("Allgemein"), form);

    auto* stateRow = new QHBoxLayout;
    // Three boxes for state presets. The first lists AllStates() first; the other two start with
    // an empty item that means none.
    QString V::*stateMembers[3] = {&V::land, &V::land1, &V::land2};
    const char* stateKeys[3] = {"LAND", "LAND1", "LAND2"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QComboBox;
        box->addItem(i == 0 ? AllStates() : QString());
        box->addItems(FederalStates());
        stateRow->addWidget(box);
        m_states[i] = box;
        QString V::*member = stateMembers[i];
        bind(key("QEL", stateKeys[i]), box, [box, member](const V& v) { setComboText(box, v.*member); },
             [box, member](V& v) { v.*member = box->currentText(); });
        // activated fires on every user choice, even of the same item, so stateSelected marks the
        // states as changed even when the text stays the same.
        connect(box, &QComboBox::activated, this, [this, i] { stateSelected(i); });
    }
    stateRow->addStretch();
    form->addRow(QStringLiteral("Voreinstellung Bundesland (für Ortsauswahl):"), stateRow);

    m_stateIcon = new QToolButton;
    m_stateIcon->setText(QStringLiteral("..."));
    form->addRow(QStringLiteral("länderspezifisches Programmicon setzen"), m_stateIcon);
    connect(m_stateIcon, &QToolButton::clicked, this, &TfOptions::setStateIcon);

    // Not bound: index 0 (federation) or 1 (club) comes from state.vVerband in load() and goes
    // back to it in apply().
    m_edition = new OptionsRadioGroup(QStringLiteral("Version"),
                                      {QStringLiteral("Verbandsversion"), QStringLiteral("Vereinsversion")});
    form->addRow(m_edition);
    // The hint follows a change of the choice, once the click is done: shown when the focus
    // came into the group, its box took the mouse release and the first click changed nothing.
    for (QRadioButton* button : m_edition->buttons())
        connect(button, &QRadioButton::clicked, this, &TfOptions::editionClicked);

    // Only EUR is offered; load always selects it whatever is stored, and save writes its text.
    m_currency = new QComboBox;
    m_currency->addItem(QStringLiteral("EUR"));
    form->addRow(QStringLiteral("aktuelle Währung:"), m_currency);
    bind(key("QEL", "ACTCURR"), m_currency, [this](const V&) { m_currency->setCurrentIndex(0); },
         [this](V& v) { v.currency = m_currency->currentText(); });

    flagBox(form, QStringLiteral("Buchhaltung vereinsabhängig (wenn mehrere Vereine)"), key("QEL", "VE_FIBU"), &V::veFibu);
    flagBox(form, QStringLiteral("Bei neu anzulegenden Vereinen ID_VE frei bestimmen"), key("QEL", "IDVEMAN"),
            &V::idVeMan);
    // load() enables this box only while the business year has no invoices.
    m_renr = flagBox(form,
                     QStringLiteral("In Rechnungsnr. statt ID die MNR od. VNR nutzen (diese darf dann max. 5-stellig "
                                    "(Buchst. od. Ziffern) sein)"),
                     key("QEL", "RENR_MIT_MANDNR"), &V::renrMitMandnr);
    auto* warning = new QLabel(QStringLiteral(
        "(A C H T U N G !  Nur umschalten, wenn noch keine Rechnungen im Geschäftsjahr existieren, \n"
        "ansonsten kommt es vmtl. zu Fehlern durch doppelte Rechnungsnummern !!!)"));
    form->addRow(warning);
}

void TfOptions::buildPasswords()
{
    QFormLayout* form = nullptr;
    page(m_publicPages, QStringLiteral("Passwortschutz"), form);
    // Each group holds one change button and is returned. The user-admin group is disabled, and
    // its button gets no handler.
    auto group = [form](const QString& title, QPushButton*& button) {
        auto* box = new QGroupBox(title);
        auto* row = new QHBoxLayout(box);
        button = new QPushButton(QStringLiteral("Paßwort ändern"));
        row->addWidget(button);
        row->addStretch();
        form->addRow(box);
        return box;
    };
    group(QStringLiteral("Paßwortabfrage bei Programmstart"), m_programPassword);
    group(QStringLiteral("Paßwortabfrage für Buchhaltung"), m_bookkeepingPassword);
    QPushButton* userAdmin = nullptr;
    group(QStringLiteral("Paßwort für Nutzerverwaltung"), userAdmin)->setEnabled(false);
    // true changes the start-up password, false the bookkeeping password.
    connect(m_programPassword, &QPushButton::clicked, this, [this] { changePassword(true); });
    connect(m_bookkeepingPassword, &QPushButton::clicked, this, [this] { changePassword(false); });
}

void TfOptions::buildDatabase()
{
    QFormLayout* form = nullptr;
    page(m_publicPages, QStringLiteral("Datenbank"), form);
    m_journal = flagBox(form,
                        QStringLiteral("Journale für Änderungen bei Mitgliedern und Parzellen aktivieren (Achtung, läßt "
                                       "die Datenbank permanent und schnell anwachsen)"),
                        key("QEL", "MPJOURNALE"), &V::mpJournale);
    // Unchecking can clear the existing history at once (see journalClicked); checking waits for
    // apply.
    connect(m_journal, &QCheckBox::clicked, this, &TfOptions::journalClicked);
    m_pflichtPassiv = flagBox(
        form,
        QStringLiteral("Auswertungen Arbeitsleistungen (Pflichtstunden) auch für passive Mitglieder aktivieren"),
        key("QEL", "PFLICHST_PASSIV"), &V::pflichtPassiv);
    // Not bound: it mirrors the host's admin menu in load() and changes that menu as soon as it is
    // clicked.
    m_admin = new QCheckBox(QStringLiteral(
        "Adminfunktionen aktivieren (temporär, nur für Wartungszwecke, im Normalbetrieb nicht erforderlich!)"));
    form->addRow(m_admin);
    connect(m_admin, &QCheckBox::clicked, this, &TfOptions::adminClicked);
    connect(m_pflichtPassiv, &QCheckBox::clicked, this, &TfOptions::adminClicked);
}

// --- values ---------------------------------------------------------------------------------

QWidget* TfOptions::control(const QString& key) const
{
    // An unknown key gives nullptr.
    return m_controls.value(key, nullptr);
}

// One key per binding in build order; a key bound twice appears twice.
QStringList TfOptions::controlKeys() const
{
    QStringList keys;
    for (const Binding& binding : m_bindings)
        keys << binding.key;
    return keys;
}

// Starts from a default OptionsValues and lets each binding write its member; members no binding
// writes keep their defaults.
OptionsValues TfOptions::values() const
{
    OptionsValues values;
    for (const Binding& binding : m_bindings)
        binding.save(values);
    return values;
}

void TfOptions::setValues(const OptionsValues& values)
{
    for (const Binding& binding : m_bindings)
        binding.load(values);
}

// False when there is no data module as well as when IB is not connected.
bool TfOptions::mainDatabaseConnected() const
{
    return m_context.dm && m_context.dm->IB().isConnected();
}

void TfOptions::load()
{
    TStorage& vars = *m_context.vars;
    AppState& state = *m_context.state;

    // Changing the invoice-number scheme is only offered before the year's first invoice.
    bool invoicesExist = false;
    // A failed invoice query counts as no invoices, so the scheme box stays enabled. Without a
    // connection it also stays enabled.
    if (mainDatabaseConnected()) {
        try {
            invoicesExist = InvoicesExistInYear(m_context.dm->IB(), state.vVerband, state.gjahr);
        } catch (const Error&) {
            invoicesExist = false;
        }
    }
    m_renr->setEnabled(!invoicesExist);

    setValues(LoadOptionsValues(vars));
    // The loaded state texts become the baseline that statesChanged() compares against, so they
    // must be taken after setValues and before the user can change anything.
    for (int i = 0; i < 3; ++i)
        m_loadedStates[i] = m_states[i]->currentText();
    m_stateSelected = false;
    updateStateBoxes();

    m_loadedEdition = state.vVerband ? 0 : 1;
    m_edition->setItemIndex(m_loadedEdition);
    // Cleared first so that no connection, or a failed read, leaves the flag unchecked.
    m_testEnv->setChecked(false);
    if (mainDatabaseConnected()) {
        try {
            m_testEnv->setChecked(ReadTestEnvironment(m_context.dm->IB()));
        } catch (const Error&) {
        }
    }
    // Unchecked when no host is given.
    m_admin->setChecked(m_context.host && m_context.host->adminMenuVisible());

    // Each opening starts on the first tab of each level.
    m_pages->setCurrentIndex(0);
    m_localPages->setCurrentIndex(0);
    m_publicPages->setCurrentIndex(0);
}

void TfOptions::apply()
{
    TStorage& vars = *m_context.vars;
    AppState& state = *m_context.state;
    OptionsHost* host = m_context.host;
    // Values are taken from the form once, so every following step works on the same snapshot.
    const OptionsValues values = this->values();
    try {
        // The numbers first: a bad one stops everything before anything is written.
        CheckOptionsValues(values);

        // The edition is applied before the store is written. If a later step throws, the steps
        // already done stay done and the dialog stays open.
        const bool federation = m_edition->itemIndex() == 0;
        state.vVerband = federation;
        SetVBVersion(state.paths.versionFile(), federation);

        StoreOptionsValues(vars, values, state.conn.Delim);
        // Only the odd, even and mark colours and the font size go to the shared grid colours; the
        // archive colour and the line flags reach only the store.
        GridColors colors;
        colors.oddColor = values.oddColor;
        colors.evenColor = values.evenColor;
        colors.markColor = values.markColor;
        // toInt yields 0 for text that is not a number; " 12 " trims to "12" and gives 12.
        colors.fontSize = values.fontSize.trimmed().toInt();
        setSharedGridColors(colors);
        InitBackupPaths(state.paths, state.conn, vars);
        state.f_scale = values.formFactor.trimmed().toInt();
        if (host) {
            // The export folder is read back from the store after StoreOptionsValues, so the host
            // gets the stored form of the value.
            host->setExportDir(vars.readString(Settings::EXPORTDIR));
            host->setFormFactor(state.f_scale);
            host->setHintHideTime(values.hintHide.trimmed().toInt());
        }

        // The store is persisted before the database flag is written; the flag is only written
        // while the main database is connected.
        vars.Store();
        if (mainDatabaseConnected())
            WriteTestEnvironment(m_context.dm->IB(), m_testEnv->isChecked());

        if (host) {
            host->setTableAccessVisible(values.serviceMode);
            host->setJournalsVisible(values.mpJournale);
        }

        // The postcode and place list is reloaded only when a state box changed or was chosen, and
        // only with a connected database.
        if (statesChanged() && mainDatabaseConnected())
            m_context.dm->Load_PLZOrtList(vars);

        state.POP_Modus = values.popMode;
        state.POP_Interval = values.popInterval.trimmed().toInt();
        if (host) {
            // No interval means the mail timer is switched off, and 0 is passed with it.
            const std::optional<int> interval = MailTimerInterval(state.POP_Modus, state.POP_Interval);
            host->setMailTimer(interval.has_value(), interval.value_or(0));
        }
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    // Reached only when no step threw an Error; otherwise the message was shown and the dialog
    // stays open.
    accept();
}

// --- controls that act at once --------------------------------------------------------------

bool TfOptions::statesChanged() const
{
    // Any user choice counts, even one that picked the same text again; otherwise the three texts
    // are compared with the loaded ones.
    if (m_stateSelected)
        return true;
    for (int i = 0; i < 3; ++i) {
        if (m_states[i]->currentText() != m_loadedStates[i])
            return true;
    }
    return false;
}

void TfOptions::stateSelected(int box)
{
    m_stateSelected = true;
    // Choosing all states in the first box resets the other two to their empty first item before
    // the visibility is updated.
    if (box == 0 && m_states[0]->currentText() == AllStates()) {
        m_states[1]->setCurrentIndex(0);
        m_states[2]->setCurrentIndex(0);
    }
    updateStateBoxes();
}

void TfOptions::updateStateBoxes()
{
    // Only the first two texts decide whether the second and third boxes are shown.
    const FederalStateBoxes shown = FederalStateVisibility(m_states[0]->currentText(), m_states[1]->currentText());
    m_states[1]->setVisible(shown.showSecond);
    m_states[2]->setVisible(shown.showThird);
}

void TfOptions::setStateIcon()
{
    try {
        // Uses the state currently shown in the first box, even before apply.
        SetStateIcon(m_context.state->paths, m_states[0]->currentText());
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfOptions::journalClicked(bool checked)
{
    // Checking does nothing here. Unchecking asks, and declining still leaves the box unchecked.
    // Clearing needs both the answer yes and a connection, and it happens at once, before apply.
    if (checked || !prompter().confirm(QStringLiteral("Vorhandene Historie leeren?")))
        return;
    if (!mainDatabaseConnected())
        return;
    try {
        ClearChangeJournals(m_context.dm->IB());
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfOptions::serviceModeClicked(bool checked)
{
    if (!checked)
        return;
    // Declining takes the check back. Agreeing shows table access at once, while unchecking hides
    // it only when apply() sets visibility from the values.
    if (!prompter().confirm(kServiceModeQuestion)) {
        m_serviceMode->setChecked(false);
        return;
    }
    if (m_context.host)
        m_context.host->setTableAccessVisible(true);
}

void TfOptions::adminClicked()
{
    // Reads m_admin in both cases, so a click on the passive-hours box also sets the admin menu
    // from m_admin.
    if (m_context.host)
        m_context.host->setAdminMenuVisible(m_admin->isChecked());
}

void TfOptions::changePassword(bool program)
{
    try {
        // Changes the password at once through the context's asker, independent of apply and
        // cancel.
        ChangePassword(*m_context.vars, *m_context.state, program ? PasswordKind::Program : PasswordKind::Bookkeeping,
                       *m_context.passwords);
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfOptions::runMailButton(bool smtp, const std::function<bool(const MailServerSettings&)>& action)
{
    // A context without this check leaves the button without effect.
    if (!action)
        return;
    MailServerSettings settings;
    try {
        // Settings come from the current, unsaved form; an Error while building them is shown and
        // nothing is tested. The check's result is not used here.
        settings = smtp ? SmtpServerSettings(values()) : Pop3ServerSettings(values());
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    action(settings);
}

void TfOptions::editionClicked()
{
    // The hint appears only when the choice now differs from the edition that was loaded.
    if (m_edition->itemIndex() != m_loadedEdition)
        prompter().information(kEditionHint);
}

bool ShowOptions(QWidget* parent, const OptionsContext& context)
{
    // Modal; returns true only when apply() succeeded and accepted the dialog.
    TfOptions dialog(context, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qel
