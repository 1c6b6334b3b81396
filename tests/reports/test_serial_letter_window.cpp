// The serial-letter window as a board uses it: search, address file, word processor with a
// template, serial mail with recipients lacking an address, the recipient list print.

#include "FileModes.h"
#include "ReportTestSupport.h"
#include "SerialLetterTestSupport.h"
#include "TestAppContext.h"

#include "foundation/app/MailService.h"
#include "foundation/config/AppState.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/TQELR.h"
#include "reports/serial/WordProcessor.h"
#include "reports/serial/ui/TfSerienBrf.h"
#include "foundation/FormTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QDeadlineTimer>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// The mail settings check as the user's settings answer it.
class StubMailService final : public MailService {
public:
    bool complete = true;
    int checks = 0;
    bool CheckSMTPDaten() override
    {
        ++checks;
        if (!complete)
            prompter().error(QStringLiteral("Mailversand ist nur mit gültigen SMTP-Daten möglich!\ns. Einstellungen"));
        return complete;
    }
    // Serial mails go to the mail program of the user; nothing is sent through the service here.
    void send(const MailRequest&) override { ADD_FAILURE() << "the serial letter sent a mail through the service"; }
};

class SerialLetterWindow : public test::DatabaseTest {
protected:
    SerialLetterWindow() : m_context(db()) {}

    void SetUp() override
    {
        test::seedSerialLetterData(db());
        m_context.state().vVerband = true;
        m_context.state().gjahr = 2024;
        m_templates = m_dir.path() + QStringLiteral("/Vorlagen mit Blank/");
        QDir().mkpath(m_templates);
        m_context.setSetting(QStringLiteral("DOTDIR"), m_templates, tStoragetyp::stUser);
        m_context.setSetting(QStringLiteral("WORDPROC"), recorder(), tStoragetyp::stUser);
        m_context.mailOverride = &m_mail;
    }

    // A word processor that writes the number of its arguments and each on a line of its own
    // into "argumente" of the test's folder.
    QString recorder(const QString& name = QStringLiteral("textprozessor"))
    {
        const QString script = m_dir.path() + u'/' + name;
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nout=\"" + m_dir.path().toUtf8() + "/argumente\"\n"
                   "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.neu\"\n"
                   "mv \"$out.neu\" \"$out\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    // What the word processor was started with: its argument count and arguments.
    QStringList recordedArguments()
    {
        const QString path = m_dir.path() + QStringLiteral("/argumente");
        const QDeadlineTimer deadline(30000);
        while (!QFile::exists(path) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("nicht gestartet")};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        lines.removeLast();
        return lines;
    }

    QStringList fileLines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        lines.removeLast();
        return lines;
    }

    qint64 listRows()
    {
        return m_context.tempTables()
            .GetAbsSQLResult(QStringLiteral("ANZ"), QStringLiteral("select count(*) as ANZ from TRECH"))
            .toInt64();
    }

    QLineEdit* edit(TfSerienBrf& dialog, const char* name) { return dialog.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QPushButton* button(TfSerienBrf& dialog, const char* name)
    {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    void searchName(TfSerienBrf& dialog, const QString& name)
    {
        edit(dialog, "EName")->setText(name);
        dialog.SearchClick();
    }

    ScriptedPrompter& prompter() { return m_context.scriptedPrompter(); }
    QString messages()
    {
        QStringList texts;
        for (const auto& m : prompter().messages())
            texts << m.text;
        return texts.join(u'|');
    }

    QTemporaryDir m_dir;
    QString m_templates;
    StubMailService m_mail;
    test::TestAppContext m_context;
};

TEST_F(SerialLetterWindow, ASerialLetterWritesTheFileAndStartsTheWordProcessorWithTheTemplateAsOneArgument)
{
    TfSerienBrf dialog(m_context);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Serienbrief-Abfrage"));
    EXPECT_EQ(dialog.addressFile(), m_templates + QStringLiteral("MergeDat.txt"));
    EXPECT_FALSE(button(dialog, "btSerienbrief")->isEnabled());
    searchName(dialog, QStringLiteral("Mü"));
    EXPECT_TRUE(button(dialog, "btSerienbrief")->isEnabled());
    EXPECT_EQ(dialog.frame().CD().rowCount(), 2);
    EXPECT_EQ(dialog.frame().Modulname(), QStringLiteral("M"));

    const QString letter = m_templates + QStringLiteral("Einladung \"Hauptversammlung\"; $(touch x) 2024.DOT");
    prompter().expectFile(letter);
    dialog.SerialLetterClick();
    EXPECT_EQ(recordedArguments(), QStringList({QStringLiteral("1"), letter}));
    EXPECT_EQ(prompter().questions().back(), QStringLiteral("Wählen Sie eine Dokumentenvorlage"));
    EXPECT_EQ(messages(), QStringLiteral("Adressdaten in %1 geschrieben").arg(dialog.addressFile()));
    const QStringList lines = fileLines(dialog.addressFile());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("VNR\tBANREDE\tANREDE\tMNR\tNAME\t")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\tMüller\tAnna\t")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\t12, 13, a\t")));
    // Addresses are readable by their owner only.
    EXPECT_EQ(QFile::permissions(dialog.addressFile()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_FALSE(QFile::exists(m_templates + QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST_F(SerialLetterWindow, ACancelledTemplateChoiceOpensTheAddressFile)
{
    TfSerienBrf dialog(m_context);
    searchName(dialog, QStringLiteral("O'Brien"));
    prompter().expectFile(std::nullopt);
    dialog.SerialLetterClick();
    EXPECT_EQ(recordedArguments(), QStringList({QStringLiteral("1"), dialog.addressFile()}));
    EXPECT_EQ(fileLines(dialog.addressFile()).size(), 2);
}

// Installations of the earlier default name "WINWORD", which no Linux desktop has: the file
// opens with the desktop's program for it (xdg-open), the template or the address file.
TEST_F(SerialLetterWindow, TheOldDefaultWordProcessorOpensTheFileWithTheDesktopsProgram)
{
    QDir().mkpath(m_dir.path() + QStringLiteral("/bin"));
    recorder(QStringLiteral("bin/xdg-open"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", m_dir.path().toUtf8() + "/bin:" + path);
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    EXPECT_EQ(EffectiveWordProcessor(QStringLiteral("WINWORD")), QStringLiteral("xdg-open"));
    EXPECT_EQ(EffectiveWordProcessor(QStringLiteral("winword ")), QStringLiteral("xdg-open"));
    EXPECT_EQ(EffectiveWordProcessor(QStringLiteral("libreoffice")), QStringLiteral("libreoffice"));

    for (const char* stored : {"WINWORD", "xdg-open"}) {
        SCOPED_TRACE(stored);
        QFile::remove(m_dir.path() + QStringLiteral("/argumente"));
        m_context.setSetting(QStringLiteral("WORDPROC"), QString::fromLatin1(stored), tStoragetyp::stUser);
        TfSerienBrf dialog(m_context);
        searchName(dialog, QStringLiteral("O'Brien"));
        prompter().expectFile(std::nullopt);
        dialog.SerialLetterClick();
        EXPECT_EQ(recordedArguments(), QStringList({QStringLiteral("1"), dialog.addressFile()}));
        const QString letter = m_templates + QStringLiteral("Brief.DOT");
        QFile::remove(m_dir.path() + QStringLiteral("/argumente"));
        prompter().expectFile(letter);
        dialog.SerialLetterClick();
        EXPECT_EQ(recordedArguments(), QStringList({QStringLiteral("1"), letter}));
    }
}

TEST_F(SerialLetterWindow, AMissingOrBrokenWordProcessorIsNamed)
{
    m_context.setSetting(QStringLiteral("WORDPROC"), QStringLiteral("   "), tStoragetyp::stUser);
    {
        TfSerienBrf dialog(m_context);
        searchName(dialog, QStringLiteral("mü"));
        dialog.SerialLetterClick();
        EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Kein Textprozessor definiert (s.Einstellungen->Sonstiges)"));
    }
    const QString missing = m_dir.path() + QStringLiteral("/gibt es nicht");
    m_context.setSetting(QStringLiteral("WORDPROC"), missing, tStoragetyp::stUser);
    TfSerienBrf dialog(m_context);
    searchName(dialog, QStringLiteral("mü"));
    prompter().expectFile(std::nullopt);
    dialog.SerialLetterClick();
    EXPECT_EQ(prompter().lastMessage().text,
              QStringLiteral("Der Textprozessor %1 konnte nicht gestartet werden.").arg(missing));
}

// The started word processors' watches that are still at work.
int runningWatches()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(qApp->findChildren<QObject*>(QStringLiteral("WordProcessorWatch"), Qt::FindDirectChildrenOnly).size());
}

// A word processor that ends at once with an error (xdg-open with no application for the
// template ends with status 1; here a program that does just that) is told, with the paths of
// the template and of the address file; the window stays usable meanwhile.
TEST_F(SerialLetterWindow, AWordProcessorEndingAtOnceWithAnErrorIsTold)
{
    const QString failing = m_dir.path() + QStringLiteral("/scheitert");
    {
        QFile file(failing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 1\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    m_context.setSetting(QStringLiteral("WORDPROC"), failing, tStoragetyp::stUser);
    const QString letter = m_templates + QStringLiteral("Einladung 2024.DOT");
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {letter, "die Vorlage"}, {std::nullopt, "die Adressdatei"}};
    for (const auto& [chosen, what] : cases) {
        SCOPED_TRACE(what);
        TfSerienBrf dialog(m_context);
        searchName(dialog, QStringLiteral("Mü"));
        prompter().expectFile(chosen);
        dialog.SerialLetterClick();
        // Told only after the click returned: the window did not wait for the program.
        EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Information);
        const QString expected = QStringLiteral("Der Textprozessor %1 konnte %2 nicht öffnen (Status 1).\n"
                                                "Bitte öffnen Sie die Dateien selbst:\nVorlage: %3\nAdressdatei: %4")
                                     .arg(failing, QString::fromLatin1(what),
                                          chosen ? *chosen : QStringLiteral("keine gewählt"), dialog.addressFile());
        const QDeadlineTimer deadline(30000);
        while (prompter().lastMessage().text != expected && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        EXPECT_EQ(prompter().lastMessage().text, expected);
        EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Error);
        EXPECT_EQ(fileLines(dialog.addressFile()).size(), 3);
    }
}

// A word processor that starts and ends well is told nothing.
TEST_F(SerialLetterWindow, AWordProcessorThatEndsWellIsNotTold)
{
    TfSerienBrf dialog(m_context);
    searchName(dialog, QStringLiteral("O'Brien"));
    prompter().expectFile(std::nullopt);
    dialog.SerialLetterClick();
    EXPECT_EQ(recordedArguments(), QStringList({QStringLiteral("1"), dialog.addressFile()}));
    const QDeadlineTimer deadline(30000);
    while (runningWatches() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    EXPECT_EQ(runningWatches(), 0);
    EXPECT_EQ(messages(), QStringLiteral("Adressdaten in %1 geschrieben").arg(dialog.addressFile()));
}

TEST_F(SerialLetterWindow, TheAddressFileIsRefusedWithoutListRowsOrName)
{
    TfSerienBrf dialog(m_context);
    dialog.AddressFileClick();
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Stellen Sie bitte erst eine Adressenliste zusammen!"));
    dialog.SerialLetterClick();
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Stellen Sie bitte erst eine Adressenliste zusammen!"));
    searchName(dialog, QStringLiteral("Niemand"));
    EXPECT_FALSE(button(dialog, "btAdressdatei")->isEnabled());
    dialog.AddressFileClick();
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Adressliste leer!"));
    searchName(dialog, QStringLiteral("mü"));
    edit(dialog, "EAdressdatei")->setText(QStringLiteral("  "));
    dialog.AddressFileClick();
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Name für Adress-Datei leer!"));
    EXPECT_TRUE(prompter().allAnswersUsed());
}

TEST_F(SerialLetterWindow, MarkedRowsOnlyOnRequestAndWithSemicolons)
{
    TfSerienBrf dialog(m_context);
    dialog.findChild<QRadioButton*>(QStringLiteral("rbSemikolon"))->setChecked(true);
    dialog.SearchClick();
    RecordSet& set = dialog.frame().CD();
    ASSERT_EQ(set.rowCount(), 7);
    // "No": all rows.
    set.setMarked(set.idAt(1), true);
    prompter().expectQuestion(Answer::No);
    {
        test::UmaskScope umask(022);
        dialog.AddressFileClick();
    }
    EXPECT_EQ(fileLines(dialog.addressFile()).size(), 8);
    // Names and addresses of members: the owner's alone, whatever the umask.
    EXPECT_EQ(test::modeOf(dialog.addressFile()), 0600);
    // "Yes": the marked ones, in the list's order.
    set.setMarked(set.idAt(4), true);
    const QString second = set.value(1, set.fieldIndex(QStringLiteral("NAME"))).toString();
    const QString fifth = set.value(4, set.fieldIndex(QStringLiteral("NAME"))).toString();
    prompter().expectQuestion(Answer::Yes);
    dialog.AddressFileClick();
    const QStringList lines = fileLines(dialog.addressFile());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("VNR;BANREDE;ANREDE;MNR;NAME;")));
    EXPECT_TRUE(lines[1].contains(u';' + second + u';')) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(u';' + fifth + u';')) << lines[2].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";1")));
    EXPECT_EQ(listRows(), 2);
    EXPECT_EQ(prompter().questions(), QStringList({QStringLiteral("Nur markierte exportieren?"),
                                                   QStringLiteral("Nur markierte exportieren?")}));
}

TEST_F(SerialLetterWindow, SerialMailNeedsTheMailSettings)
{
    m_mail.complete = false;
    TfSerienBrf dialog(m_context);
    searchName(dialog, QStringLiteral("mü"));
    dialog.SerialMailClick();
    EXPECT_EQ(m_mail.checks, 1);
    EXPECT_EQ(messages(), QStringLiteral("Mailversand ist nur mit gültigen SMTP-Daten möglich!\ns. Einstellungen"));
    EXPECT_FALSE(QFile::exists(dialog.addressFile()));
}

TEST_F(SerialLetterWindow, SerialMailWithoutAnyAddressLeavesAnEmptyListOrStops)
{
    {
        TfSerienBrf dialog(m_context);
        searchName(dialog, QStringLiteral("O'Brien"));
        prompter().expectQuestion(Answer::No);  // not shown
        prompter().expectQuestion(Answer::No);  // not deleted: stop
        dialog.SerialMailClick();
        EXPECT_FALSE(QFile::exists(dialog.addressFile()));
        EXPECT_EQ(listRows(), 1);
        EXPECT_TRUE(m_context.shownTempTables.isEmpty());
    }
    TfSerienBrf dialog(m_context);
    searchName(dialog, QStringLiteral("O'Brien"));
    prompter().expectQuestion(Answer::Yes);  // shown
    prompter().expectQuestion(Answer::Yes);  // deleted
    prompter().expectFile(std::nullopt);
    dialog.SerialMailClick();
    EXPECT_EQ(m_context.shownTempTables, QStringList({QStringLiteral("TEMPD")}));
    EXPECT_EQ(m_context.shownTempTableTitles, QStringList({QStringLiteral("Empfänger ohne E-Mail-Adresse")}));
    EXPECT_EQ(listRows(), 0);
    EXPECT_EQ(dialog.frame().CD().rowCount(), 0);
    const QStringList lines = fileLines(dialog.addressFile());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("VNR\t")));
    EXPECT_EQ(recordedArguments(), QStringList({QStringLiteral("1"), dialog.addressFile()}));
    EXPECT_EQ(prompter().questions().mid(0, 2),
              QStringList({QStringLiteral("Empfänger ohne EMail-Adresse gefunden!\nAnzeigen?"),
                           QStringLiteral("Empfänger ohne EMail-Adresse löschen?\nSonst Abbruch!")}));
}

TEST_F(SerialLetterWindow, PagesModesAndTheAddressFileWarning)
{
    {
        m_context.state().vVerband = false;
        TfSerienBrf clubEdition(m_context);
        auto* pages = clubEdition.findChild<QTabWidget*>(QStringLiteral("PageControl"));
        EXPECT_FALSE(pages->isTabVisible(2));
        m_context.state().vVerband = true;
    }
    TfSerienBrf dialog(m_context);
    auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    EXPECT_TRUE(pages->isTabVisible(2));
    searchName(dialog, QStringLiteral("mü"));
    ASSERT_TRUE(dialog.frame().CD().isOpen());
    pages->setCurrentIndex(1);
    EXPECT_FALSE(dialog.frame().CD().isOpen());
    EXPECT_FALSE(button(dialog, "btAdressdatei")->isEnabled());
    EXPECT_EQ(dialog.mode(), AddressMode::Lessors);
    dialog.SearchClick();
    EXPECT_EQ(dialog.frame().Modulname(), QStringLiteral("V"));
    EXPECT_EQ(dialog.frame().CD().rowCount(), 2);
    pages->setCurrentIndex(2);
    EXPECT_EQ(dialog.mode(), AddressMode::Contacts);

    QLineEdit* file = edit(dialog, "EAdressdatei");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(file, &in);
    file->setText(m_templates + QStringLiteral("Adressen.txt"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(file, &out);
    EXPECT_EQ(prompter().lastMessage().text,
              QStringLiteral("Achtung!\nWenn die Adressdatei geändert wird, \nmuss immer auch die Serienbriefvorlage an die "
                             "neue Adressdatei angepasst werden\nAnsonsten wird im Serienbrief die bisherige Adressdatei "
                             "genutzt!"));
    const int shown = int(prompter().messages().size());
    QApplication::sendEvent(file, &in);
    QApplication::sendEvent(file, &out);
    EXPECT_EQ(prompter().messages().size(), shown);
}

TEST_F(SerialLetterWindow, TheRecipientListPrintsTheNamesOnce)
{
    TQELR module(db(), m_context.tempTables(), m_context.settings(), m_context.state());
    std::vector<reports::PreparedReport> shown;
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    m_context.state().conn.embedmode = false; // the definitions of the database
    m_context.reportsOverride = &module;
    TfSerienBrf dialog(m_context);
    dialog.findChild<QCheckBox*>(QStringLiteral("cbAnhaengen"))->setChecked(true);
    searchName(dialog, QStringLiteral("mü"));
    searchName(dialog, QStringLiteral("mü"));
    dialog.PrintRecipientsClick();
    ASSERT_EQ(shown.size(), 1u) << messages().toStdString();
    EXPECT_EQ(module.reportname, QStringLiteral("MAIL_EMPFAENGER"));
    const RecordData printed = m_context.tempTables().readQuery(QStringLiteral("select NAME, VNR, EMAIL from TEMP"));
    ASSERT_EQ(printed.rows.size(), 2u);
    EXPECT_EQ(printed.rows[0][0].toString(), QStringLiteral("Müller"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    const QString pdf = m_dir.path() + QStringLiteral("/empfaenger.pdf");
    module.ExportPDF(pdf);
    const QString text = QString::fromUtf8(test::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    EXPECT_TRUE(text.contains(QStringLiteral("Empfängerliste"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Müller, Anna"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("otto@example.org"))) << text.toStdString();
}

// Escape asks before it drops what was typed, as on the other forms.
TEST_F(SerialLetterWindow, EscapeAsksBeforeDroppingInput)
{
    TfSerienBrf dialog(m_context);
    bool keptOpen = false, closed = false;
    if (!test::escapeAsksBeforeDroppingInput(
            dialog, [&](bool yes) { prompter().expectQuestion(yes ? Answer::Yes : Answer::No); }, keptOpen, closed))
        GTEST_SKIP() << "no active window on this platform";
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(closed);
    EXPECT_EQ(prompter().questions().mid(prompter().questions().size() - 2), QStringList(2, QStringLiteral("Änderungen verwerfen?")));
    EXPECT_TRUE(prompter().allAnswersUsed());
}

} // namespace
} // namespace qel
