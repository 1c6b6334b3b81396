// The small windows of the tools: the federal-state choice, the date dialog, the about box,
// the program parameters, the text editor with the connection file, and the SQL monitor.

#include "TypedKeys.h"
#include "FileModes.h"
#include "TestDatabase.h"
#include "TestInstallation.h"

#include "shell/tools/SqlMonitorText.h"
#include "shell/ui/tools/TAboutBox.h"
#include "shell/ui/tools/TfDatDlg.h"
#include "shell/ui/tools/TfLandeswahl.h"
#include "shell/ui/tools/TfParameter.h"
#include "shell/ui/tools/TfSQLMonitor.h"
#include "shell/ui/tools/TfTextEditor.h"

#include "foundation/data/MainDataModule.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qel;

namespace {

class Landeswahl : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_vars.setGenericFile(m_dir.filePath(QStringLiteral("qelgeneric.ini")));
        m_vars.setUserFile(m_dir.filePath(QStringLiteral("qeluser.ini")));
        for (const char* key : {"LAND", "LAND1", "LAND2"})
            m_vars.CheckItem(QStringLiteral("QEL"), QString::fromLatin1(key), StorageDataType::String, QString(),
                             tStoragetyp::stGeneric);
    }
    void choose(QComboBox* box, const QString& text)
    {
        box->setCurrentIndex(box->findData(text));
        if (box == dialog.firstBox())
            dialog.firstChanged();
        else
            dialog.secondChanged();
    }
    QString stored(const char* key) { return m_vars.readString(QStringLiteral("QEL"), QString::fromLatin1(key)); }

    QTemporaryDir m_dir;
    TStorage m_vars;
    TfLandeswahl dialog{m_vars};
};

TEST_F(Landeswahl, TheNextBoxAppearsOnlyAfterAStateAndAlleEmptiesThem)
{
    EXPECT_EQ(dialog.firstBox()->count(), 17);
    EXPECT_EQ(dialog.firstBox()->itemText(0), QStringLiteral("Alle"));
    EXPECT_EQ(dialog.secondBox()->itemText(0), QString());
    EXPECT_EQ(dialog.firstBox()->itemText(dialog.firstBox()->findData("SN")), QStringLiteral("SN  Sachsen"));
    EXPECT_EQ(dialog.firstBox()->itemText(dialog.firstBox()->findData("TH")), QStringLiteral("TH  Thüringen"));
    EXPECT_TRUE(dialog.firstBox()->currentText().isEmpty());
    EXPECT_TRUE(dialog.secondBox()->isHidden());
    EXPECT_TRUE(dialog.thirdBox()->isHidden());

    choose(dialog.firstBox(), QStringLiteral("SN"));
    EXPECT_FALSE(dialog.secondBox()->isHidden());
    EXPECT_TRUE(dialog.thirdBox()->isHidden());
    choose(dialog.secondBox(), QStringLiteral("TH"));
    EXPECT_FALSE(dialog.thirdBox()->isHidden());
    choose(dialog.thirdBox(), QStringLiteral("BB"));

    choose(dialog.firstBox(), QStringLiteral("Alle"));
    EXPECT_TRUE(dialog.secondBox()->isHidden());
    EXPECT_TRUE(dialog.thirdBox()->isHidden());
    EXPECT_TRUE(dialog.secondBox()->currentText().isEmpty());
    EXPECT_TRUE(dialog.thirdBox()->currentText().isEmpty());
}

TEST_F(Landeswahl, OkStoresTheThreeBoxesAndCancelNothing)
{
    choose(dialog.firstBox(), QStringLiteral("SN"));
    choose(dialog.secondBox(), QStringLiteral("TH"));
    dialog.okCancel()->cancel();
    EXPECT_TRUE(stored("LAND").isEmpty());

    dialog.okCancel()->ok();
    EXPECT_EQ(stored("LAND"), QStringLiteral("SN"));
    EXPECT_EQ(stored("LAND1"), QStringLiteral("TH"));
    EXPECT_EQ(stored("LAND2"), QString());
}

TEST_F(Landeswahl, OkWithoutAStateIsAnAnswerAllStates)
{
    // Empty and "Alle" both mean every state; only the stored "Alle" tells the start that the
    // question was answered.
    dialog.okCancel()->ok();
    EXPECT_EQ(stored("LAND"), QStringLiteral("Alle"));
    EXPECT_EQ(stored("LAND1"), QString());
    EXPECT_EQ(stored("LAND2"), QString());
}

TEST(DatDlg, TodayByDefaultAndAnEmptyDateStaysEmpty)
{
    TfDatDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Datums-Dialog"));
    EXPECT_EQ(dialog.date(), QDate::currentDate());
    dialog.setDate(QDate());
    EXPECT_FALSE(dialog.date().isValid());
    EXPECT_EQ(dialog.dateEdit()->text().trimmed(), QString());
    dialog.setTitle(QStringLiteral("Zahldatum:"));
    dialog.setDate(QDate(2024, 2, 29));
    EXPECT_EQ(dialog.date(), QDate(2024, 2, 29));
    EXPECT_EQ(dialog.titleLabel()->text(), QStringLiteral("Zahldatum:"));
}

// Typing goes through dates that can be read ("29.02.20" on the way to "29.02.2023"): OK takes
// only the date of the whole text, and a text that is no date is named, the dialog staying open.
TEST(DatDlg, OkTakesOnlyTheDateTypedAndNamesATextThatIsNoDate)
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    const struct { const char* typed; const char* corrected; QDate date; } cases[] = {
        {"29.02.2023", "28.02.2023", QDate(2023, 2, 28)},
        {"15.03.202", "15.03.2021", QDate(2021, 3, 15)},
        {"31.04.2024", "30.04.2024", QDate(2024, 4, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TfDatDlg dialog;
        dialog.setDate(QDate(2024, 1, 10));
        dialog.show();
        test::retypeKeys(dialog.dateEdit(), QString::fromUtf8(c.typed));
        ASSERT_EQ(dialog.dateEdit()->text(), QString::fromUtf8(c.typed));
        const qsizetype shown = prompter.messages().size();
        dialog.okButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(prompter.messages().size(), shown + 1);
        EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
        EXPECT_EQ(prompter.lastMessage().text, dialog.dateEdit()->inputError());
        EXPECT_FALSE(prompter.lastMessage().text.isEmpty());
        EXPECT_EQ(dialog.focusWidget(), dialog.dateEdit());

        test::retypeKeys(dialog.dateEdit(), QString::fromUtf8(c.corrected));
        dialog.okButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.date(), c.date);
        EXPECT_EQ(prompter.messages().size(), shown + 1);
    }
}

TEST(AboutBox, WithoutADatabaseTheVersionIsZero)
{
    TAboutBox box(nullptr);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(box.versionLabel()->text(), QStringLiteral("2.4.10."));
    EXPECT_EQ(box.databaseVersionLabel()->text(), QStringLiteral("0"));
}

TEST(ProgramParameters, TheRunningInstallationsValues)
{
    test::TestInstallation install;
    TDM dm(install.state);
    ASSERT_TRUE(dm.ConnectIB());
    TAboutBox box(&dm);
    EXPECT_EQ(box.databaseVersionLabel()->text(), MainStructureDate);

    TfParameter window(ProgramParameterSources{&install.state, &dm, nullptr, nullptr, 2});
    const struct { const char* caption; QString value; } expected[] = {
        {"Pfad zur User-Ini:", QStringLiteral("User-Datenbank")},
        {"Username", QStringLiteral("GÄRTNERIN")},
        {"DBVersion", MainStructureDate},
        {"Pfad zur Datenbank (serverbez.):", install.state.conn.DBDataDir + QStringLiteral("QEL.FDB")},
        {"Embedded Mode:", QStringLiteral("J")},
        {"Buchungsschema:", QStringLiteral("2")},
        {"Parameterspeicher:", QStringLiteral("INI")},
    };
    for (const auto& e : expected) {
        QLineEdit* edit = window.valueOf(QString::fromUtf8(e.caption));
        ASSERT_NE(edit, nullptr) << e.caption;
        EXPECT_EQ(edit->text(), e.value) << e.caption;
        EXPECT_TRUE(edit->isReadOnly());
    }
}

class TextEditor : public ::testing::Test {
protected:
    QString write(const QString& name, const QString& text)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return file.fileName();
    }
    QString read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }
    QTemporaryDir m_dir;
    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
    TfTextEditor editor;
};

TEST_F(TextEditor, TheConnectionFileShowsNoPasswordAndKeepsIt)
{
    const QString path = write(QStringLiteral("QEL_DB.INI"),
                               QStringLiteral("[DB]\nCONNECTIONSTRING=/srv/DB/QEL.FDB\nUSERNAME=SYSDBA\nPASSWORD=geheim\n;PASSWORD=alt\n"));
    editor.loadFile(path);
    EXPECT_FALSE(editor.text().contains(QStringLiteral("geheim")));
    EXPECT_TRUE(editor.text().contains(QStringLiteral("\nPASSWORD=********\n")));
    EXPECT_TRUE(editor.text().contains(QStringLiteral(";PASSWORD=alt")));

    editor.editor()->setPlainText(editor.text().replace(QStringLiteral("USERNAME=SYSDBA"), QStringLiteral("USERNAME=QELUSER")));
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(read(path), QStringLiteral("[DB]\nCONNECTIONSTRING=/srv/DB/QEL.FDB\nUSERNAME=QELUSER\nPASSWORD=geheim\n;PASSWORD=alt\n"));
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());

    // A password typed over the mask is the new one.
    editor.editor()->setPlainText(editor.text().replace(QStringLiteral("PASSWORD=********"), QStringLiteral("PASSWORD=neu")));
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(read(path).contains(QStringLiteral("\nPASSWORD=neu\n")));
}

TEST_F(TextEditor, SavingTheConnectionFileUnderAnotherNameNeverWritesItsPassword)
{
    const QString text = QStringLiteral("[DB]\nCONNECTIONSTRING=/srv/DB/QEL.FDB\nPASSWORD=geheim\n");
    const QString path = write(QStringLiteral("QEL_DB.INI"), text);
    editor.loadFile(path);
    for (const char* name : {"kopie.ini", "unterordner/QEL_DB.INI"}) {
        const QString other = m_dir.filePath(QString::fromLatin1(name));
        QDir().mkpath(QFileInfo(other).absolutePath());
        prompter.expectFile(other);
        ASSERT_TRUE(editor.saveAs()) << name;
        EXPECT_FALSE(read(other).contains(QStringLiteral("geheim"))) << name;
        EXPECT_TRUE(read(other).contains(QStringLiteral("PASSWORD=********"))) << name;
        // Saving again goes to the copy, still without the password.
        ASSERT_TRUE(editor.save()) << name;
        EXPECT_FALSE(read(other).contains(QStringLiteral("geheim"))) << name;
    }
    EXPECT_EQ(read(path), text);
}

TEST_F(TextEditor, OtherFilesAsTheyAreAndUntitledTextsAskForAName)
{
    const QString path = write(QStringLiteral("abfrage.sql"), QStringLiteral("select PASSWORD=1 from X;\n"));
    editor.loadFile(path);
    EXPECT_EQ(editor.text(), QStringLiteral("select PASSWORD=1 from X;\n"));
    EXPECT_EQ(editor.extension(), QStringLiteral("sql"));

    editor.setLines({QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2")});
    editor.setFileData(QStringLiteral("TXT"), QString(), m_dir.path());
    EXPECT_EQ(editor.fileFilter(), QStringLiteral("Dateien (*.TXT);;alle Dateien (*)"));
    prompter.expectFile(m_dir.filePath(QStringLiteral("protokoll")));
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(read(m_dir.filePath(QStringLiteral("protokoll.TXT"))), QStringLiteral("Zeile 1\nZeile 2"));
    EXPECT_EQ(editor.fileName(), QStringLiteral("protokoll.TXT"));
}

// What the editor saves (the send protocol of a mail run names members and addresses) is
// the owner's alone, whatever the umask and the mode of a file it replaces.
TEST_F(TextEditor, SavedTextsAreTheOwnersAlone)
{
    editor.setLines({QStringLiteral("Rechnung 2401 wurde an joerg@garten.example verschickt!")});
    editor.setFileData(QStringLiteral("TXT"), QString(), m_dir.path());
    const QString existing = m_dir.filePath(QStringLiteral("alt.TXT"));
    ASSERT_TRUE(test::createReadableByAll(existing));
    test::UmaskScope umask(022);
    for (const QString& target : {m_dir.filePath(QStringLiteral("Sendeprotokoll.TXT")), existing}) {
        prompter.expectFile(target);
        ASSERT_TRUE(editor.saveAs());
        EXPECT_TRUE(read(target).startsWith(QStringLiteral("Rechnung 2401")));
        EXPECT_EQ(test::modeOf(target), 0600) << target.toStdString();
    }
}

class SqlMonitor : public test::DatabaseTest {
protected:
    void select(const QString& vnr)
    {
        GetIBSQLResult(db(), QStringLiteral("VEREIN"), QStringLiteral("select VEREIN from T_VEREINE where VNR = ?"), {vnr});
    }
};

TEST_F(SqlMonitor, OnlyWhileOpenWithParametersAndMaskedSecrets)
{
    select(QStringLiteral("vorher"));
    auto* monitor = new TfSQLMonitor(db());
    EXPECT_TRUE(monitor->memo()->toPlainText().isEmpty());

    select(QStringLiteral("V1"));
    {
        db::Transaction t(db());
        db::Statement s(t, QStringLiteral("select count(*) from T_VEREINE where VEREIN = ?"));
        s.markSecret(0);
        s.open({QStringLiteral("geheim")});
    }
    const QString text = monitor->memo()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("[Query] select VEREIN from T_VEREINE where VNR = ?  Parameter: 1='V1'")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Parameter: 1=***")));
    EXPECT_FALSE(text.contains(QStringLiteral("vorher")));
    EXPECT_FALSE(text.contains(QStringLiteral("geheim")));

    monitor->clear();
    EXPECT_TRUE(monitor->memo()->toPlainText().isEmpty());
    delete monitor;
    EXPECT_FALSE(db().isTraced());
    select(QStringLiteral("nachher")); // nobody listens any more
}

TEST(SqlMonitorText, PasswordsInTheTextAreMaskedAndTheTimeFollows)
{
    db::TraceEvent event;
    event.sql = QStringLiteral("alter user GAST\n  password 'geheim'");
    event.time = QDateTime(QDate(2024, 7, 26), QTime(10, 15));
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(SqlMonitorLine(event, german),
              QStringLiteral("[Execute] alter user GAST password '***' ") + german.toString(event.time, QLocale::ShortFormat));
}

} // namespace
