// The settings dialog "Einstellungen", headless, on a settings store in temporary folders and a
// main database copied from the template; questions answered by the scripted prompter.

#include "test_options_support.h"

#include "TestDatabase.h"
#include "MailTestServers.h"

#include "foundation/config/Edition.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/data/UserValues.h"
#include "foundation/grid/GridColors.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "shell/options/OptionsValues.h"
#include "shell/ui/OptionsDialog.h"
#include "shell/ui/OptionsWidgets.h"
#include "foundation/FormTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using test::OptionsInstallation;
using test::RecordingHost;
using test::ScriptedPasswords;
using test::snapshot;

// Every key the dialog edits: the settings of both pages, with the permissions for a plain
// mail login and the certificate files of both mail servers.
const QStringList kTableKeys = {
    "QEL/USERDIR", "QEL/DOTDIR", "QEL/XMLDIR", "QEL/EXPORTDIR",
    "QEL/SMTPSERVER", "QEL/SMTPUSER", "QEL/SMTPPW", "QEL/SMTPPORT", "QEL/SMTPAUTH", "QEL/SMTPEMPFBEST", "QEL/MAILTEXT",
    "QEL/POPSERVER", "QEL/POPPW", "QEL/MY_EMAIL", "QEL/POPPORT", "QEL/POPMODUS", "QEL/POPINTERVALL",
    "QEL/BACKUPFILE", "QEL/SBACKUPDIR", "QEL/AUTOBACKUP", "QEL/AUTOBACKUPMODE", "QEL/BACKUPINTERVALL",
    "QEL/BACKUPCOUNT", "QEL/SAUTOBACKUPDIR", "QEL/AUTOFIBUALL",
    "GRID/ODDCOL", "GRID/EVCOL", "GRID/MARKCOL", "GRID/ARCHCOL", "GRID/ROWLINES", "GRID/COLLINES",
    "GRID/FILTERLINES", "GRID/FONTSIZE", "QEL/FORMFAKTOR",
    "DTAUS/DTAUSFILE", "DTAUS/DTAUSPROTOFILE", "SEPA/SEPADIR", "SEPA/SEPALFILE", "SEPA/SEPAGFILE", "SEPA/SEPAON",
    "SEPA/OBIC", "SEPA/SEPAFORMAT",
    "QEL/STATUSPROTO", "QEL/AUTOMNR", "QEL/AUTOVEREIN", "QEL/SERVICEMODE", "QEL/WORDPROC", "QEL/SBVORLAGE",
    "QEL/HINTHIDE",
    "QEL/ZUSATZABS", "QEL/NEWPAGEV", "QEL/EMBEDDEDFONTS", "QEL/OHNEREKOPF", "QEL/RE_BANK_X", "QEL/FR_FILECACHE",
    "QEL/PREVIEWMAX", "QEL/PREVIEWWIDTH", "QEL/PREVIEWHIGHT", "QEL/BEREICH_IN_RECHN", "QEL/VBRE_FLLIST",
    "QEL/GIROCODE", "QEL/GIROSCALE", "QEL/GIROPFIX",
    "QEL/WASSER_JA", "QEL/STROM_JA", "QEL/UNFALL_JA", "QEL/HAFTPFLICHT_JA", "QEL/RECHTSSCHUTZ_JA", "QEL/CHECK_MNR",
    "QEL/ZAHLART", "QEL/ZAHLMODUS",
    "QEL/LAND", "QEL/LAND1", "QEL/LAND2", "QEL/ACTCURR", "QEL/VE_FIBU", "QEL/IDVEMAN", "QEL/RENR_MIT_MANDNR",
    "QEL/MPJOURNALE", "QEL/PFLICHST_PASSIV",
    "QEL/SMTPPLAIN", "QEL/SMTPCAFILE", "QEL/POPPLAIN", "QEL/POPCAFILE",
};

// The keys whose line edits hold numbers: change() raises these by 3 instead of writing a folder
// into them, so a port shown as "25" becomes "28", and text that is not a number counts as 0 and
// becomes "3".
const QSet<QString> kNumberKeys = {"QEL/SMTPPORT", "QEL/POPPORT", "QEL/POPINTERVALL", "QEL/BACKUPINTERVALL",
                                   "QEL/BACKUPCOUNT", "GRID/FONTSIZE", "QEL/FORMFAKTOR", "QEL/HINTHIDE",
                                   "QEL/PREVIEWWIDTH", "QEL/PREVIEWHIGHT"};

// What a control shows, as text.
QString shown(QWidget* w)
{
    // Each kind of control is turned into comparable text: check boxes as "ja" or "nein", radio
    // groups by the index of the chosen button and colour buttons by their integer colour. This
    // lets the maps from shownValues() be compared across two dialogs.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->isChecked() ? "ja" : "nein";
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* group = qobject_cast<OptionsRadioGroup*>(w))
        return QString::number(group->itemIndex());
    if (auto* colour = qobject_cast<OptionsColorButton*>(w))
        return QString::number(colour->color());
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(w))
        return QString::number(spin->value());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memo->toPlainText();
    // ADD_FAILURE marks the test failed but lets it go on; the empty text keeps the comparisons
    // that follow running.
    ADD_FAILURE() << "unknown control " << w->metaObject()->className();
    return {};
}

// Gives the control another value, as a user would (without clicks that ask questions).
// Texts are folders below `base`, since the backup folders are created when stored.
void change(QWidget* w, const QString& key, const QString& base)
{
    // A line edit gets either a raised number or a folder below the installation root, chosen by
    // whether the key is in kNumberKeys.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // For "QEL/EXPORTDIR" with base "/tmp/q" this gives "/tmp/q/geändert ä/EXPORTDIR/": one
        // folder per key, with a space and a non-ASCII letter in the path. The trailing slash is
        // the form in which the dialog stores folders, as the XMLDIR case further down shows.
        edit->setText(kNumberKeys.contains(key) ? QString::number(edit->text().toInt() + 3)
                                                : base + "/geändert ä/" + key.section('/', 1) + "/");
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // Flipping guarantees a different value for every check box, whatever it was loaded with.
        box->setChecked(!box->isChecked());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Two items on: a box of two choices takes the other one.
        combo->setCurrentIndex((combo->currentIndex() + (combo->count() > 2 ? 2 : 1)) % combo->count());
    } else if (auto* group = qobject_cast<OptionsRadioGroup*>(w)) {
        // The next button, wrapping around: with three buttons, index 2 becomes 0.
        group->setItemIndex((group->itemIndex() + 1) % group->buttons().size());
    } else if (auto* colour = qobject_cast<OptionsColorButton*>(w)) {
        // XOR with a fixed nonzero mask always yields a different colour.
        colour->setColor(colour->color() ^ 0x123456);
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
        // The spin box clamps to its maximum, so this only differs from the old value while the
        // value stays below that maximum.
        spin->setValue(spin->value() + 0.5);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        // The text has a line break, bracketed placeholders and non-ASCII letters. The line break
        // goes through the '#' separator that StoredSpecialFormsShowInTheControls shows on its way
        // to the store and back.
        memo->setPlainText("Sehr geehrte(r) [ANREDE] [NAME],\nIhre Rechnung über [SUMME] – schön!");
    } else {
        // Fails the test but leaves the control unchanged, so the test carries on.
        ADD_FAILURE() << "unknown control " << w->metaObject()->className();
    }
}

// Each test gets its own installation in temporary folders, a freshly opened settings store, a
// copied database, a host that records what the dialog tells the running program, scripted
// passwords and a scripted prompter. Members are built in declaration order, which the fixture
// relies on: m_dm takes m_install.state, and m_scope takes m_prompter.
class OptionsDialogTest : public ::testing::Test {
protected:
    // The colours are saved before any dialog can change them. The data module is attached to the
    // test database so the dialog reads and writes that copy. The business year 2024 is what the
    // invoice-number cases below compare their "24…" numbers with.
    void SetUp() override
    {
        m_savedColors = sharedGridColors();
        m_vars = m_install.openStore();
        m_dm.IB().attach(m_db.db().params());
        m_install.state.gjahr = 2024;
    }

    // The grid colours are shared by the whole program; other tests find them as they were.
    void TearDown() override { setSharedGridColors(m_savedColors); }

    // Builds the dialog's context from pointers into the fixture, so the tests can inspect
    // afterwards what the dialog changed. Passing false gives a context without a data module, for
    // a dialog with no database.
    OptionsContext context(bool withDatabase = true)
    {
        OptionsContext c;
        c.vars = m_vars.get();
        c.state = &m_install.state;
        c.dm = withDatabase ? &m_dm : nullptr;
        c.host = &m_host;
        c.passwords = &m_passwords;
        // The three mail callbacks stand in for the transport: each records which button it serves
        // together with the settings it got and reports success, so nothing goes over the network.
        c.mail = {[this](const MailServerSettings& s) { m_mailCalls << std::pair{QString("smtp"), s}; return true; },
                  [this](const MailServerSettings& s) { m_mailCalls << std::pair{QString("testmail"), s}; return true; },
                  [this](const MailServerSettings& s) { m_mailCalls << std::pair{QString("pop3"), s}; return true; }};
        return c;
    }

    // A std::map keyed by the setting's key, so two dialogs compare equal regardless of the order
    // of their controls, and a failed EXPECT_EQ prints both maps.
    std::map<QString, QString> shownValues(const TfOptions& dialog)
    {
        std::map<QString, QString> values;
        for (const QString& key : dialog.controlKeys())
            values[key] = shown(dialog.control(key));
        return values;
    }

    // Changes every keyed control through change(), with folders placed below the installation
    // root.
    void changeEverything(TfOptions& dialog)
    {
        for (const QString& key : dialog.controlKeys())
            change(dialog.control(key), key, m_install.root.path());
        // The test-environment box has no key among the settings; it is flipped as well so that
        // its value stored in the database is covered.
        dialog.testEnvironmentBox()->setChecked(!dialog.testEnvironmentBox()->isChecked());
    }

    db::Database& db() { return m_db.db(); }
    // Total number of rows in both journal tables, read in one query against the single-row
    // RDB$DATABASE table.
    int journalRows()
    {
        return GetIBSQLResult(db(), "N", "select (select count(*) from T_MITGL_JOUR) + "
                                         "(select count(*) from T_PARZ_JOUR) as N from RDB$DATABASE")
            .toInt();
    }

    // Declared before m_dm, which is built from its state.
    OptionsInstallation m_install;
    // Replaced by a fresh openStore() when a test wants to read the settings files anew.
    std::unique_ptr<TStorage> m_vars;
    test::TestDatabase m_db;
    // Shares m_install.state with the dialog's context, so the data module and the dialog see the
    // same program state.
    TDM m_dm{m_install.state};
    RecordingHost m_host;
    ScriptedPasswords m_passwords;
    // Answers and records every message and question the dialog raises.
    ScriptedPrompter m_prompter;
    // Routes the program's questions to m_prompter for the lifetime of the fixture; as a later
    // member it is destroyed before m_prompter.
    ScopedPrompter m_scope{m_prompter};
    // One entry per mail button press, in order: which button, and the settings the page produced.
    QList<std::pair<QString, MailServerSettings>> m_mailCalls;
    // Filled in SetUp and written back in TearDown.
    GridColors m_savedColors;
};

// The dialog's keys must equal both the list in this file and the list OptionsKeys() gives for
// storing, so no setting can be edited without being stored, nor stored without a control.
TEST_F(OptionsDialogTest, HasAControlForEveryKeyOnBothPages)
{
    TfOptions dialog(context());
    EXPECT_EQ(dialog.windowTitle(), "Einstellungen");
    const QStringList keys = dialog.controlKeys();
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), QSet<QString>(kTableKeys.begin(), kTableKeys.end()));
    // Comparing sets alone would let a key appear twice; the count rules that out.
    EXPECT_EQ(keys.size(), kTableKeys.size());
    const QStringList stored = OptionsKeys();
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()), QSet<QString>(keys.begin(), keys.end()));

    // ASSERT, because the tab texts below read pages by index.
    ASSERT_EQ(dialog.pages()->count(), 2);
    EXPECT_EQ(dialog.pages()->tabText(0), "Lokale Einstellungen");
    EXPECT_EQ(dialog.pages()->tabText(1), "Öffentliche Einstellungen");
    QStringList local, shared;
    for (int i = 0; i < dialog.localPages()->count(); ++i)
        local << dialog.localPages()->tabText(i);
    for (int i = 0; i < dialog.publicPages()->count(); ++i)
        shared << dialog.publicPages()->tabText(i);
    EXPECT_EQ(local, QStringList({"Verzeichnisse", "E-Mail Versenden", "E-Mail Empfangen", "Datensicherung",
                                  "Tabellen-Gitter", "Lastschriften/Überweisungen", "Sonstiges",
                                  "Druckeinstellungen", "Voreinstellungen"}));
    EXPECT_EQ(shared, QStringList({"Allgemein", "Passwortschutz", "Datenbank"}));
    EXPECT_EQ(dialog.cancelButton()->toolTip(), "Bricht ohne Speichern der Veränderungen ab");
    // Passwords are never shown.
    for (const char* key : {"QEL/SMTPPW", "QEL/POPPW"})
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.control(key))->echoMode(), QLineEdit::Password) << key;
}

// Changes every control, applies, checks that the running program took the values at once, then
// reopens the dialog on a store read back from the files and expects exactly the changed values.
TEST_F(OptionsDialogTest, EveryChangedValueIsStoredAndBackOnReopening)
{
    std::map<QString, QString> expected;
    bool testEnvironment = false;
    {
        TfOptions dialog(context());
        // The values as loaded, to prove below that every control really was changed.
        const auto defaults = shownValues(dialog);
        changeEverything(dialog);
        expected = shownValues(dialog);
        for (const auto& [key, value] : expected) {
            if (key != "QEL/ACTCURR") { // "EUR" is the only currency
                EXPECT_NE(value, defaults.at(key)) << qPrintable(key);
            }
        }
        // Read after changeEverything() flipped it, since that is what must be stored.
        testEnvironment = dialog.testEnvironmentBox()->isChecked();
        // apply() takes the same path as "Übernehmen" without clicking it.
        dialog.apply();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // An empty message list means no check refused a value and no question came up on
        // applying.
        EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    }

    // The running program took the new values at once.
    EXPECT_EQ(m_host.exportDir, expected.at("QEL/EXPORTDIR"));
    // The form factor goes to both the host and the shared state.
    EXPECT_EQ(m_host.formFactor, expected.at("QEL/FORMFAKTOR").toInt());
    EXPECT_EQ(m_install.state.f_scale, expected.at("QEL/FORMFAKTOR").toInt());
    EXPECT_EQ(m_host.hintHide, expected.at("QEL/HINTHIDE").toInt());
    EXPECT_EQ(m_host.tableAccess, expected.at("QEL/SERVICEMODE") == "ja");
    EXPECT_EQ(m_install.state.paths.SBackupPath, expected.at("QEL/SBACKUPDIR"));
    EXPECT_EQ(m_install.state.POP_Modus, expected.at("QEL/POPMODUS").toInt());
    // The grid values reach the colours that the whole program shares; TearDown restores them.
    EXPECT_EQ(sharedGridColors().markColor, expected.at("GRID/MARKCOL").toInt());
    EXPECT_EQ(sharedGridColors().fontSize, expected.at("GRID/FONTSIZE").toInt());
    // TESTENV is kept as "J" or "N" in the database; "F" is only the fallback given when no value
    // was written.
    EXPECT_EQ(ReadUsrParam(db(), "DEFAULT", "TESTENV", "F"), testEnvironment ? "J" : "N");

    // A store read anew from the files, as at the next start.
    m_vars = m_install.openStore();
    TfOptions reopened(context());
    EXPECT_EQ(shownValues(reopened), expected);
    EXPECT_EQ(reopened.testEnvironmentBox()->isChecked(), testEnvironment);
    // A reopened dialog starts on the first tab of both page groups.
    EXPECT_EQ(reopened.localPages()->currentIndex(), 0);
    EXPECT_EQ(reopened.publicPages()->currentIndex(), 0);
}

// Index 0 of the edition group is the federation edition. The first pass expects index 1 (the
// plain edition it starts in), picks 0 and becomes the federation; the second pass sees 0, picks 1
// and goes back. Each pass also checks the edition file on disk.
TEST_F(OptionsDialogTest, TheEditionGoesIntoTheEditionFile)
{
    ASSERT_FALSE(m_install.state.vVerband);
    for (const bool federation : {true, false}) {
        TfOptions dialog(context());
        EXPECT_EQ(dialog.editionGroup()->itemIndex(), federation ? 1 : 0);
        dialog.editionGroup()->setItemIndex(federation ? 0 : 1);
        dialog.apply();
        EXPECT_EQ(m_install.state.vVerband, federation);
        EXPECT_EQ(IsVBVersion(m_install.state.paths.versionFile()), federation);
    }
}

TEST_F(OptionsDialogTest, CancelStoresNothingButWhatActsAtOnce)
{
    // Store contents, both settings files and the edition as they stand before the dialog opens.
    const auto before = snapshot(*m_vars);
    const QByteArray userFile = test::fileBytes(m_vars->UserFile());
    const QByteArray genericFile = test::fileBytes(m_vars->GenericFile());
    const bool federation = m_install.state.vVerband;

    TfOptions dialog(context());
    changeEverything(dialog);
    // Index 0 is the federation edition, so this picks the edition not currently in use.
    dialog.editionGroup()->setItemIndex(federation ? 1 : 0);
    // The password change acts at once.
    m_passwords.expectNewPassword(QStringLiteral("Vorstand ä 2024"));
    // ScriptedPasswords supplies the new password when the button asks for one.
    dialog.programPasswordButton()->click();
    dialog.cancelButton()->click();

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    auto after = snapshot(*m_vars);
    // The store holds a hash under "QEL/X$1", which VerifyPassword checks against the clear text;
    // the shared state holds the same.
    EXPECT_TRUE(VerifyPassword("Vorstand ä 2024", after.at("QEL/X$1").toString()));
    EXPECT_TRUE(VerifyPassword("Vorstand ä 2024", m_install.state.PW1));
    // With the password entry put back, the whole remaining store must equal the snapshot from
    // before.
    after["QEL/X$1"] = before.at("QEL/X$1");
    EXPECT_EQ(after, before);
    EXPECT_EQ(test::fileBytes(m_vars->UserFile()), userFile);
    EXPECT_EQ(test::fileBytes(m_vars->GenericFile()), genericFile);
    EXPECT_EQ(m_install.state.vVerband, federation);
    // The host was told nothing, so none of the changes reached the running program.
    EXPECT_TRUE(m_host.calls.isEmpty()) << qPrintable(m_host.calls.join(","));
    // "F" is the fallback value, which means TESTENV was not written at all.
    EXPECT_EQ(ReadUsrParam(db(), "DEFAULT", "TESTENV", "F"), "F");
}

// Each bad value is tried on its own while every other value is a valid change. The apply must
// report one error, write nothing to the store, the user file or the edition file, tell the host
// nothing, and leave the dialog open.
TEST_F(OptionsDialogTest, ABadPortStoresNothingAndKeepsTheDialogOpen)
{
    const auto before = snapshot(*m_vars);
    const QByteArray userFile = test::fileBytes(m_vars->UserFile());
    const QByteArray versionFile = test::fileBytes(m_install.state.paths.versionFile());

    TfOptions dialog(context());
    changeEverything(dialog);
    // A port that is not a number, one above the highest port number 65535, and an empty interval.
    for (const auto& [key, text] : {std::pair{"QEL/SMTPPORT", "25x"}, {"QEL/POPPORT", "99999"}, {"QEL/POPINTERVALL", ""}}) {
        auto* edit = qobject_cast<QLineEdit*>(dialog.control(key));
        // Kept so the field can be mended before the next bad value is tried.
        const QString good = edit->text();
        edit->setText(text);
        // Cleared so each attempt is judged by exactly its own messages.
        m_prompter.clear();
        dialog.applyButton()->click();
        // 0 is QDialog::Rejected as well, but also the value of a dialog that has not closed; the
        // point is that the result is not Accepted.
        EXPECT_EQ(dialog.result(), 0) << key;
        ASSERT_EQ(m_prompter.messages().size(), 1) << key;
        EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
        EXPECT_TRUE(m_prompter.lastMessage().text.contains("Es wurde nichts gespeichert.")) << key;
        EXPECT_EQ(snapshot(*m_vars), before) << key;
        EXPECT_EQ(test::fileBytes(m_vars->UserFile()), userFile) << key;
        EXPECT_EQ(test::fileBytes(m_install.state.paths.versionFile()), versionFile) << key;
        EXPECT_TRUE(m_host.calls.isEmpty()) << key;
        // Puts the good value back before the next bad one, so each message is caused by one field
        // only.
        edit->setText(good);
    }
    // Mended, the same values are stored.
    m_prompter.clear();
    // With all three mended, the same click stores the changed values and accepts the dialog.
    dialog.applyButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NE(snapshot(*m_vars), before);
}

TEST_F(OptionsDialogTest, StoredSpecialFormsShowInTheControls)
{
    // The store keeps short codes ("Ü", "H") and '#' as the line separator of the mail text; the
    // controls show long names and real lines.
    m_vars->WriteItem("QEL", "ZAHLART", "Ü");
    m_vars->WriteItem("QEL", "ZAHLMODUS", "H");
    m_vars->WriteItem("QEL", "MAILTEXT", "Zeile 1#Zeile 2#");
    m_vars->WriteItem("QEL", "BACKUPFILE", "");
    TfOptions dialog(context());
    EXPECT_EQ(shown(dialog.control("QEL/ZAHLART")), "Überweisung");
    EXPECT_EQ(shown(dialog.control("QEL/ZAHLMODUS")), "Halbjährlich");
    // The trailing '#' adds no empty last line.
    EXPECT_EQ(shown(dialog.control("QEL/MAILTEXT")), "Zeile 1\nZeile 2");
    EXPECT_EQ(shown(dialog.control("QEL/ACTCURR")), "EUR");

    // An emptied folder stays empty; an empty backup name becomes "QEL".
    qobject_cast<QLineEdit*>(dialog.control("QEL/DOTDIR"))->setText("");
    // Entered without a trailing slash; the stored value below has one added.
    qobject_cast<QLineEdit*>(dialog.control("QEL/XMLDIR"))->setText("/srv/xml");
    dialog.apply();
    EXPECT_EQ(m_vars->readString("QEL", "DOTDIR"), "");
    EXPECT_EQ(m_vars->readString("QEL", "XMLDIR"), "/srv/xml/");
    EXPECT_EQ(m_vars->readString("QEL", "BACKUPFILE"), "QEL");
    // The code is stored back as a code, not as the long text shown in the box.
    EXPECT_EQ(m_vars->readString("QEL", "ZAHLART"), "Ü");
    TfOptions reopened(context());
    EXPECT_EQ(shown(reopened.control("QEL/BACKUPFILE")), "QEL");
}

TEST_F(OptionsDialogTest, FederalStateBoxesFollowTheFirstAndReloadThePlaces)
{
    // With only these three places, the places loaded after applying can be predicted exactly.
    ASSERT_TRUE(ExecuteIBSQL(db(), "delete from T_ORTE")); // a few places of our own instead of the shipped list
    for (const auto& [plz, ort, land] : {std::tuple{"09111", "Chemnitz", "SN"}, {"14467", "Potsdam", "BB"},
                                         {"99084", "Erfurt", "TH"}})
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_ORTE (PLZ, ORT, LAND) values (?, ?, ?)", {plz, ort, land}));
    // Both the first and the second state are set, so both extra boxes are visible when the dialog
    // opens.
    m_vars->WriteItem("QEL", "LAND", "SN");
    m_vars->WriteItem("QEL", "LAND1", "TH");
    TfOptions dialog(context());
    // setCurrentIndex does not emit activated, which Qt emits only for a user's pick, so the
    // lambda emits it by hand as a user's pick would. The ASSERT inside returns only from the
    // lambda.
    auto select = [&](int box, const QString& text) {
        QComboBox* combo = dialog.stateBox(box);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << qPrintable(text);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    // isHidden is used rather than isVisible, since the dialog is never shown and every widget
    // would count as invisible.
    auto visible = [&] {
        return std::pair{!dialog.stateBox(1)->isHidden(), !dialog.stateBox(2)->isHidden()};
    };
    EXPECT_EQ(visible(), std::pair(true, true));
    EXPECT_FALSE(dialog.statesChanged());

    // "Alle" means no state, which hides and empties both further boxes.
    select(0, "Alle");
    EXPECT_EQ(visible(), std::pair(false, false));
    EXPECT_EQ(dialog.stateBox(1)->currentText(), "");
    EXPECT_EQ(dialog.stateBox(2)->currentText(), "");
    // With a first state, the second box shows; the third appears only once the second has a
    // state, as the next pick shows.
    select(0, "BB");
    EXPECT_EQ(visible(), std::pair(true, false));
    select(1, "TH");
    EXPECT_EQ(visible(), std::pair(true, true));
    EXPECT_TRUE(dialog.statesChanged());

    // Applying reloads the places for BB and TH, so Potsdam and Erfurt are kept and Chemnitz (SN)
    // is left out.
    dialog.apply();
    QStringList places;
    for (const OrtRow& row : m_dm.CDOrte())
        places << row.ORT;
    // Sorted, so the order in which the places are loaded does not matter.
    places.sort();
    EXPECT_EQ(places, QStringList({"Erfurt", "Potsdam"}));
    EXPECT_EQ(m_vars->readString("QEL", "LAND"), "BB");
    EXPECT_EQ(m_vars->readString("QEL", "LAND1"), "TH");
}

TEST_F(OptionsDialogTest, TheMailboxModeSetsTheTimer)
{
    // Only mode 1 starts the timer, which runs in milliseconds: 15 minutes give 15 × 60000 =
    // 900000. Modes 0 and 2 set none, yet the interval is still stored in the state.
    const struct {
        int mode;
        const char* minutes;
        std::optional<int> timer;
    } cases[] = {{1, "15", 15 * 60000}, {0, "15", std::nullopt}, {2, "30", std::nullopt}};
    for (const auto& c : cases) {
        // A new dialog per case, so each case starts from what the previous one stored.
        TfOptions dialog(context());
        qobject_cast<OptionsRadioGroup*>(dialog.control("QEL/POPMODUS"))->setItemIndex(c.mode);
        qobject_cast<QLineEdit*>(dialog.control("QEL/POPINTERVALL"))->setText(c.minutes);
        dialog.apply();
        EXPECT_EQ(m_host.mailTimer, c.timer) << c.mode;
        EXPECT_EQ(m_install.state.POP_Modus, c.mode);
        EXPECT_EQ(m_install.state.POP_Interval, QString(c.minutes).toInt());
    }
}

TEST_F(OptionsDialogTest, TheStateIconReplacesTheOldOneOnlyWhenAllowed)
{
    // Icon files with distinct contents for SN and TH, so the test can tell which one was copied
    // to the target.
    const QString icons = m_install.state.paths.InstallDir + "ICONS/";
    ASSERT_TRUE(QDir().mkpath(icons));
    for (const char* state : {"SN", "TH"}) {
        QFile file(icons + state + ".ico");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("icon of ") + state);
    }
    const QString target = m_install.state.paths.HomeDir + "programm.ico";
    TfOptions dialog(context());
    // No activated signal is needed here; the button reads the box's current text when clicked.
    auto choose = [&](const QString& state) {
        dialog.stateBox(0)->setCurrentIndex(dialog.stateBox(0)->findText(state));
        dialog.stateIconButton()->click();
    };

    choose("Alle"); // no state: nothing
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    // No target exists yet, so the copy is made without a question and only a note about the
    // restart is shown.
    choose("SN");
    EXPECT_EQ(test::fileBytes(target), "icon of SN");
    EXPECT_EQ(m_prompter.lastMessage().text, "Icon erst nach Programmneustart gültig");

    // Answering "No" to replacing the old icon keeps the SN icon in place.
    m_prompter.expectQuestion(Answer::No);
    choose("TH");
    EXPECT_EQ(m_prompter.questions().last(), "Altes Icon löschen?");
    EXPECT_EQ(test::fileBytes(target), "icon of SN");

    m_prompter.expectQuestion(Answer::Yes);
    choose("TH");
    EXPECT_EQ(test::fileBytes(target), "icon of TH");
    // Both scripted answers were asked for, so each click that found an icon in place asked
    // exactly once.
    EXPECT_TRUE(m_prompter.allAnswersUsed());

    choose("BY"); // no icon shipped for it
    EXPECT_EQ(test::fileBytes(target), "icon of TH");
}

TEST_F(OptionsDialogTest, ServiceModeAndAdminMenuActAtOnce)
{
    // Set before opening, since the admin box is loaded from the host's menu state.
    m_host.adminMenu = true;
    TfOptions dialog(context());
    auto* service = qobject_cast<QCheckBox*>(dialog.control("QEL/SERVICEMODE"));
    EXPECT_TRUE(dialog.adminBox()->isChecked()); // loaded from the menu

    // The first click turns service mode on and asks a question; "No" takes the tick back and
    // leaves table access off.
    m_prompter.expectQuestion(Answer::No);
    service->click();
    EXPECT_FALSE(service->isChecked());
    EXPECT_FALSE(m_host.tableAccess);
    EXPECT_TRUE(m_prompter.questions().last().startsWith("Im Servicemode wird der direkte Zugriff"));

    m_prompter.expectQuestion(Answer::Yes);
    service->click();
    EXPECT_TRUE(service->isChecked());
    EXPECT_TRUE(m_host.tableAccess);

    // The admin box switches the host's menu at each click, without applying.
    dialog.adminBox()->click();
    EXPECT_FALSE(m_host.adminMenu);
    dialog.adminBox()->click();
    EXPECT_TRUE(m_host.adminMenu);

    dialog.cancelButton()->click();
    EXPECT_TRUE(m_host.tableAccess); // shown at once, though not stored
    // Cancelling writes nothing, so the stored flag is still off.
    EXPECT_FALSE(m_vars->readBool("QEL", "SERVICEMODE"));
    EXPECT_TRUE(m_prompter.allAnswersUsed());
}

TEST_F(OptionsDialogTest, TheJournalsMenuEntryFollowsTheJournalSettingOnApplying)
{
    {
        TfOptions dialog(context());
        qobject_cast<QCheckBox*>(dialog.control("QEL/MPJOURNALE"))->click(); // switching on asks nothing
        EXPECT_FALSE(m_host.journals); // not before "Übernehmen"
        dialog.apply();
    }
    EXPECT_TRUE(m_vars->readBool("QEL", "MPJOURNALE"));
    EXPECT_TRUE(m_host.journals); // "Journale" is in the menu without a new start
    {
        TfOptions dialog(context());
        m_prompter.expectQuestion(Answer::No); // keep the lines written so far
        qobject_cast<QCheckBox*>(dialog.control("QEL/MPJOURNALE"))->click();
        dialog.apply();
    }
    // Switching off takes the menu entry away on applying, in the same way switching on added it.
    EXPECT_FALSE(m_host.journals);
    EXPECT_TRUE(m_prompter.allAnswersUsed());
}

TEST_F(OptionsDialogTest, UncheckingTheJournalsEmptiesThemOnlyWhenAsked)
{
    // One row in each journal, so journalRows() starts at 2.
    ASSERT_TRUE(ExecuteIBSQL(db(), "execute procedure P_WRITE_MITGL_JOUR(?, ?, ?)", {1, "C", "Name geändert"}));
    ASSERT_TRUE(ExecuteIBSQL(db(), "execute procedure P_WRITE_PARZ_JOUR(?, ?, ?)", {7, "C", "Größe geändert"}));
    m_vars->WriteItem("QEL", "MPJOURNALE", true);

    {
        TfOptions dialog(context());
        auto* journal = qobject_cast<QCheckBox*>(dialog.control("QEL/MPJOURNALE"));
        // "No" unticks the box and keeps both rows.
        m_prompter.expectQuestion(Answer::No);
        journal->click();
        EXPECT_EQ(m_prompter.questions().last(), "Vorhandene Historie leeren?");
        EXPECT_EQ(journalRows(), 2);
        dialog.apply();
        EXPECT_FALSE(m_vars->readBool("QEL", "MPJOURNALE"));
    }
    {
        TfOptions dialog(context());
        auto* journal = qobject_cast<QCheckBox*>(dialog.control("QEL/MPJOURNALE"));
        journal->click(); // checking asks nothing
        // "Yes" empties both journals at once, before any apply.
        m_prompter.expectQuestion(Answer::Yes);
        journal->click();
        EXPECT_EQ(journalRows(), 0);
        dialog.cancelButton()->click(); // the deletion stays
    }
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    EXPECT_EQ(journalRows(), 0);
}

TEST_F(OptionsDialogTest, TheJournalsAreEmptiedTogetherOrNotAtAll)
{
    // The plot journal refuses the deletion: the member journal keeps its rows too.
    m_dm.IB().detach();
    ASSERT_TRUE(ExecuteIBSQL(db(), "create exception E_TEST_JOUR 'Journal gesperrt'"));
    // The trigger raises an error on every delete from the plot journal.
    ASSERT_TRUE(ExecuteIBSQL(db(), "create trigger TR_TEST_PARZ_JOUR for T_PARZ_JOUR before delete as "
                                   "begin exception E_TEST_JOUR; end"));
    m_dm.IB().attach(db().params());
    ASSERT_TRUE(ExecuteIBSQL(db(), "execute procedure P_WRITE_MITGL_JOUR(?, ?, ?)", {2, "I", "Eintritt"}));
    ASSERT_TRUE(ExecuteIBSQL(db(), "execute procedure P_WRITE_PARZ_JOUR(?, ?, ?)", {7, "I", "Neue Parzelle"}));
    m_vars->WriteItem("QEL", "MPJOURNALE", true);
    TfOptions dialog(context());
    auto* journal = qobject_cast<QCheckBox*>(dialog.control("QEL/MPJOURNALE"));
    // The answer "Yes" tries the deletion; the one error message and the two rows left show that
    // the member journal's deletion did not stay either.
    m_prompter.expectQuestion(Answer::Yes);
    journal->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_EQ(journalRows(), 2);
}

TEST_F(OptionsDialogTest, InvoiceNumberSchemeIsLockedOnceTheYearHasInvoices)
{
    struct Case {
        bool federation;
        const char* table;
        const char* number;
        bool enabled;
    };
    // The business year is 2024, so numbers starting with "24" belong to it. The plain edition
    // looks at T_VE_REKOPF and the federation at T_VB_REKOPF. Rows are never removed, so the
    // fourth case still finds 24000001 in T_VE_REKOPF and stays enabled only because it reads the
    // other table.
    const Case cases[] = {
        {false, nullptr, nullptr, true},
        {false, "T_VE_REKOPF", "23000017", true},  // last year's invoice
        {false, "T_VE_REKOPF", "24000001", false}, // this year's
        {true, "T_VE_REKOPF", "24000003", true},   // the federation looks at its own invoices
        {true, "T_VB_REKOPF", "24000002", false},
    };
    // Each insert gets a new ID_RE, since rows from earlier cases remain in the tables.
    int id = 0;
    for (const Case& c : cases) {
        if (c.table) {
            ASSERT_TRUE(ExecuteIBSQL(db(), QString("insert into %1 (ID_RE, RENR) values (?, ?)").arg(c.table),
                                     {++id, c.number}));
        }
        // Set before the dialog is built, which reads the edition when it opens.
        m_install.state.vVerband = c.federation;
        TfOptions dialog(context());
        EXPECT_EQ(dialog.control("QEL/RENR_MIT_MANDNR")->isEnabled(), c.enabled) << (c.number ? c.number : "-");
    }
    // Without a database nothing is locked and nothing is read from it.
    TfOptions offline(context(false));
    EXPECT_TRUE(offline.control("QEL/RENR_MIT_MANDNR")->isEnabled());
    // Without a database, TESTENV cannot be read and the box stays unticked.
    EXPECT_FALSE(offline.testEnvironmentBox()->isChecked());
}

// A click on a radio button as the mouse gives it: the press takes the focus, the release clicks.
static void clickWithMouse(QWidget* widget)
{
    // On the indicator: a radio button takes clicks on its indicator and text, not on the rest
    // of the width its layout gives it.
    const QPoint point(6, widget->height() / 2);
    // Sent straight to the widget with sendEvent, so the press and release are handled before the
    // call returns.
    const QPointF at = QPointF(point);
    const QPointF global = QPointF(widget->mapToGlobal(point));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The release carries no buttons still held, as a real release does.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    // Lets any work queued by the focus change or the click, such as a hint, run before the test
    // checks for messages.
    QApplication::processEvents();
}

// The hint follows the change of the edition: the first click changes it (a hint shown when the
// focus came in took that click), and merely entering the group says nothing.
TEST_F(OptionsDialogTest, TheEditionHintFollowsTheFirstClickThatChangesTheEdition)
{
    // Focus only moves in a shown, active window, which is why the test skips where none can be
    // had.
    TfOptions dialog(context());
    dialog.show();
    dialog.activateWindow();
    QApplication::processEvents();
    if (!dialog.isActiveWindow())
        GTEST_SKIP() << "no active window on this platform";
    // The edition group is on the public page.
    dialog.pages()->setCurrentIndex(1);
    QWidget* other = dialog.control("QEL/VE_FIBU");
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const int loaded = dialog.editionGroup()->itemIndex();
    // change is the button of the other edition, back the button of the edition loaded.
    QRadioButton* change = dialog.editionGroup()->buttons()[loaded == 0 ? 1 : 0];
    QRadioButton* back = dialog.editionGroup()->buttons()[loaded];
    // Tabbing into the group onto the edition in use must show nothing.
    back->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << "entering the group";
    // The focus leaves the group again, so the mouse press below brings the focus in and clicks in
    // one go.
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    clickWithMouse(change);
    EXPECT_EQ(dialog.editionGroup()->itemIndex(), loaded == 0 ? 1 : 0) << "the first click changes the edition";
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith("Ändern Sie die Version nicht"));
    clickWithMouse(back); // back to the edition in use: nothing to warn of
    EXPECT_EQ(dialog.editionGroup()->itemIndex(), loaded);
    // Still only the one hint from the first click.
    EXPECT_EQ(m_prompter.messages().size(), 1);
}

// The dialog goes with the focus on one of its buttons: the focus leaves the button while the
// dialog's own part is already gone, and the dialog must no longer follow the focus then (a
// debug or sanitizer build stopped the program there). Nothing is shown.
TEST_F(OptionsDialogTest, TheDialogGoesWithTheFocusOnItsButtonsAndShowsNothing)
{
    // Held in a unique_ptr so the test chooses the moment the dialog is destroyed: while a button
    // has the focus.
    auto dialog = std::make_unique<TfOptions>(context());
    dialog->show();
    dialog->activateWindow();
    QApplication::processEvents();
    if (!dialog->isActiveWindow())
        GTEST_SKIP() << "no active window on this platform";
    // Any push button of the dialog will do.
    QPushButton* button = dialog->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    button->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), button);
    // The message count before destruction; the destruction must add none.
    const qsizetype shown = m_prompter.messages().size();
    // Destroying the dialog moves the focus away from the button while the dialog is being torn
    // down.
    dialog.reset();
    QApplication::processEvents();
    EXPECT_EQ(m_prompter.messages().size(), shown);
}

TEST_F(OptionsDialogTest, MailButtonsUseThePageAsItStands)
{
    TfOptions dialog(context());
    auto set = [&](const char* key, const QString& text) {
        qobject_cast<QLineEdit*>(dialog.control(key))->setText(text);
    };
    set("QEL/SMTPSERVER", "smtp.verband.example");
    set("QEL/SMTPUSER", "kasse@verband.example");
    set("QEL/SMTPPW", "Spät-Grün 42!");
    set("QEL/SMTPPORT", "465");
    set("QEL/SMTPCAFILE", "/etc/qel/ca.pem");
    // Ticks SMTPAUTH, which makes authenticate true in the settings the callbacks receive;
    // SMTPPLAIN stays unticked, so allowPlain is false.
    qobject_cast<QCheckBox*>(dialog.control("QEL/SMTPAUTH"))->setChecked(true);
    set("QEL/POPSERVER", "pop.verband.example");
    set("QEL/MY_EMAIL", "vorstand@verband.example");
    set("QEL/POPPW", "Postfach");
    set("QEL/POPPORT", "995");

    // The buttons read the page as it is, without applying; the callbacks record in the order of
    // the clicks.
    dialog.smtpTestButton()->click();
    dialog.testMailButton()->click();
    dialog.pop3TestButton()->click();
    ASSERT_EQ(m_mailCalls.size(), 3);
    EXPECT_EQ(m_mailCalls[0].first, "smtp");
    EXPECT_EQ(m_mailCalls[1].first, "testmail");
    // The connection test and the test mail receive the same SMTP settings.
    for (int i : {0, 1}) {
        const MailServerSettings& s = m_mailCalls[i].second;
        EXPECT_EQ(s.host, "smtp.verband.example");
        EXPECT_EQ(s.port, 465);
        // Port 465 here, like 995 for POP3 below, comes out as implicit TLS.
        EXPECT_EQ(s.tls, TlsMode::Implicit);
        EXPECT_EQ(s.user, "kasse@verband.example");
        EXPECT_EQ(s.password, "Spät-Grün 42!");
        EXPECT_TRUE(s.authenticate);
        EXPECT_FALSE(s.allowPlain);
        EXPECT_EQ(s.caFile, "/etc/qel/ca.pem");
    }
    const MailServerSettings& pop = m_mailCalls[2].second;
    EXPECT_EQ(m_mailCalls[2].first, "pop3");
    EXPECT_EQ(pop.host, "pop.verband.example");
    EXPECT_EQ(pop.user, "vorstand@verband.example");
    EXPECT_EQ(pop.password, "Postfach");
    EXPECT_EQ(pop.tls, TlsMode::Implicit);

    // A bad port is reported and nothing connects; nothing of the page is stored by a test.
    set("QEL/SMTPPORT", "fünfundzwanzig");
    // The bad port is reported before any callback, so the count of calls stays at 3.
    dialog.smtpTestButton()->click();
    EXPECT_EQ(m_mailCalls.size(), 3);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().text.contains("Port (E-Mail Versenden)"));
    // The store still holds the empty value from the template, so pressing the buttons stored
    // nothing.
    EXPECT_EQ(m_vars->readString("QEL", "SMTPSERVER"), "");
}

// The buttons with the real transport against an SMTP server on 127.0.0.1.
TEST_F(OptionsDialogTest, TestMailReachesARealServerOnlyWithPermissionForAPlainLogin)
{
    test::SmtpTestServer server;
    // start() returns an empty text on success and a reason otherwise. The server is set up with
    // Plain security and this login.
    const QString why = server.start({test::SmtpTestServer::Security::Plain, "kasse@verband.example", "Spät-Grün 42!"});
    if (!why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar / skipped: " << why.toStdString();

    OptionsContext c = context();
    // The real mail transport replaces the recording callbacks.
    c.mail = DefaultMailButtons();
    TfOptions dialog(c);
    auto set = [&](const char* key, const QString& text) {
        qobject_cast<QLineEdit*>(dialog.control(key))->setText(text);
    };
    set("QEL/SMTPSERVER", "127.0.0.1");
    set("QEL/SMTPUSER", "kasse@verband.example");
    set("QEL/SMTPPW", "Spät-Grün 42!");
    set("QEL/SMTPPORT", QString::number(server.port()));
    qobject_cast<QCheckBox*>(dialog.control("QEL/SMTPAUTH"))->setChecked(true);

    // Without the permission the password is not sent in clear: refused before connecting.
    dialog.smtpTestButton()->click();
    // Exactly one message, while the server counted no connection: the refusal comes before
    // connecting.
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith("Verbindung fehlgeschlagen!")) << m_prompter.lastMessage();
    EXPECT_EQ(server.connectionCount(), 0);

    // With the permission for a plain login, the same button now connects and logs in.
    qobject_cast<QCheckBox*>(dialog.control("QEL/SMTPPLAIN"))->setChecked(true);
    dialog.smtpTestButton()->click();
    EXPECT_EQ(m_prompter.lastMessage().text, "Verbindung ok!");

    // The answer to the recipient question, as name and address; the server's recipient list holds
    // only the address.
    m_prompter.expectText(QStringLiteral("Vorstand <vorstand@verband.example>"));
    dialog.testMailButton()->click();
    ASSERT_EQ(server.mailCount(), 1) << m_prompter.lastMessage();
    const QJsonObject mail = server.mail(1);
    EXPECT_EQ(mail["subject"].toString(), "Testmail");
    EXPECT_EQ(mail["body"].toString().trimmed(), "Testtext");
    EXPECT_EQ(mail["login"].toString(), "kasse@verband.example");
    EXPECT_EQ(mail["rcpt_tos"].toArray().first().toString(), "vorstand@verband.example");
    EXPECT_EQ(m_prompter.questions().last(), "Email an:");

    // Cancelling the recipient question sends nothing.
    m_prompter.expectText(std::nullopt);
    dialog.testMailButton()->click();
    EXPECT_EQ(server.mailCount(), 1);
}

// Escape asks before it drops what was typed, as on the other forms.
TEST_F(OptionsDialogTest, EscapeAsksBeforeDroppingInput)
{
    TfOptions dialog(context());
    bool keptOpen = false, closed = false;
    // The helper returns false where no active window can be had. The callback scripts the answer
    // to each question; keptOpen and closed report what "No" and "Yes" did.
    if (!test::escapeAsksBeforeDroppingInput(
            dialog, [&](bool yes) { m_prompter.expectQuestion(yes ? Answer::Yes : Answer::No); }, keptOpen, closed))
        GTEST_SKIP() << "no active window on this platform";
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(closed);
    // The last two questions, one per Escape, both ask whether to drop the changes.
    EXPECT_EQ(m_prompter.questions().mid(m_prompter.questions().size() - 2), QStringList(2, QStringLiteral("Änderungen verwerfen?")));
    EXPECT_TRUE(m_prompter.allAnswersUsed());
}

} // namespace
} // namespace qel
