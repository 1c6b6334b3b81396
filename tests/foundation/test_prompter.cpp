#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/QtPrompter.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include "foundation/core/Error.h"

#include <QApplication>
#include "foundation/widgets/controls/DateEdit.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using Kind = ScriptedPrompter::MessageKind;

// ---------------------------------------------------------------------------------------
// ScriptedPrompter

TEST(ScriptedPrompter, HandsOutTheQueuedAnswersInOrder)
{
    ScriptedPrompter p;
    p.expectQuestion(Answer::Yes);
    p.expectText(QStringLiteral("Meier"));
    p.expectNumber(12.5);
    p.expectDate(QDate(2024, 3, 1));
    p.expectFile(QStringLiteral("/tmp/import.csv"));
    p.expectFiles(QStringList{"/tmp/a.xml", "/tmp/b.xml"});
    p.expectFolder(std::nullopt);
    p.expectQuestion(Answer::Cancel);

    EXPECT_EQ(p.askYesNo("Speichern?"), Answer::Yes);
    EXPECT_EQ(p.askText("Name:"), QStringLiteral("Meier"));
    EXPECT_EQ(p.askNumber("Betrag:", 0.0), 12.5);
    EXPECT_EQ(p.askDate("Stichtag:", QDate(2024, 1, 1)), QDate(2024, 3, 1));
    EXPECT_EQ(p.chooseOpenFile("Importdatei"), QStringLiteral("/tmp/import.csv"));
    EXPECT_EQ(p.chooseOpenFiles("Pakete"), QStringList({"/tmp/a.xml", "/tmp/b.xml"}));
    EXPECT_EQ(p.chooseFolder("Sicherungsordner"), std::nullopt);
    EXPECT_FALSE(p.allAnswersUsed());
    EXPECT_EQ(p.askYesNoCancel("Änderungen speichern?"), Answer::Cancel);

    EXPECT_TRUE(p.allAnswersUsed());
    EXPECT_EQ(p.questions(), QStringList({"Speichern?", "Name:", "Betrag:", "Stichtag:", "Importdatei", "Pakete",
                                          "Sicherungsordner", QStringLiteral("Änderungen speichern?")}));
}

// Every kind of dialog, asked with a given text, for the table tests below.
const struct {
    const char* name;
    bool isQuestion;
    std::function<void(Prompter&)> ask;
} everyDialog[] = {
    {"askYesNo", true, [](Prompter& p) { p.askYesNo("Wirklich löschen?"); }},
    {"askYesNoCancel", true, [](Prompter& p) { p.askYesNoCancel("Wirklich löschen?"); }},
    {"askOkCancel", true, [](Prompter& p) { p.askOkCancel("Wirklich löschen?"); }},
    {"askText", false, [](Prompter& p) { p.askText("Wirklich löschen?"); }},
    {"askNumber", false, [](Prompter& p) { p.askNumber("Wirklich löschen?", 1.0); }},
    {"askDate", false, [](Prompter& p) { p.askDate("Wirklich löschen?", QDate(2024, 1, 1)); }},
    {"chooseOpenFile", false, [](Prompter& p) { p.chooseOpenFile("Wirklich löschen?"); }},
    {"chooseOpenFiles", false, [](Prompter& p) { p.chooseOpenFiles("Wirklich löschen?"); }},
    {"chooseSaveFile", false, [](Prompter& p) { p.chooseSaveFile("Wirklich löschen?"); }},
    {"chooseFolder", false, [](Prompter& p) { p.chooseFolder("Wirklich löschen?"); }},
};

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

TEST(ScriptedPrompter, ADialogWithoutAQueuedAnswerThrowsAnErrorNamingIt)
{
    for (const auto& dialog : everyDialog) {
        ScriptedPrompter p;
        const QString message = errorOf([&] { dialog.ask(p); });
        EXPECT_TRUE(message.contains(QStringLiteral("»Wirklich löschen?«"))) << dialog.name << ": " << qPrintable(message);
        EXPECT_TRUE(message.contains(QStringLiteral("keine Antwort vorbereitet"))) << dialog.name;
    }
}

TEST(ScriptedPrompter, AnAnswerForAnotherKindOfDialogIsNotTaken)
{
    for (const auto& dialog : everyDialog) {
        ScriptedPrompter p;
        if (dialog.isQuestion)
            p.expectText(QStringLiteral("Text"));
        else
            p.expectQuestion(Answer::Yes);
        const QString message = errorOf([&] { dialog.ask(p); });
        EXPECT_TRUE(message.contains(QStringLiteral("»Wirklich löschen?«"))) << dialog.name << ": " << qPrintable(message);
        EXPECT_FALSE(p.allAnswersUsed()) << dialog.name;
    }
}

TEST(ScriptedPrompter, AnAnswerTheQuestionDoesNotOfferThrows)
{
    const struct {
        std::function<Answer(Prompter&)> ask;
        Answer answer;
        bool offered;
    } cases[] = {
        {[](Prompter& p) { return p.askYesNo("Frage?"); }, Answer::No, true},
        {[](Prompter& p) { return p.askYesNo("Frage?"); }, Answer::Cancel, false},
        {[](Prompter& p) { return p.askYesNo("Frage?"); }, Answer::Ok, false},
        {[](Prompter& p) { return p.askYesNoCancel("Frage?"); }, Answer::Cancel, true},
        {[](Prompter& p) { return p.askYesNoCancel("Frage?"); }, Answer::Ok, false},
        {[](Prompter& p) { return p.askOkCancel("Frage?"); }, Answer::Ok, true},
        {[](Prompter& p) { return p.askOkCancel("Frage?"); }, Answer::No, false},
    };
    for (const auto& c : cases) {
        ScriptedPrompter p;
        p.expectQuestion(c.answer);
        if (c.offered)
            EXPECT_EQ(c.ask(p), c.answer);
        else
            EXPECT_THROW(c.ask(p), Error) << static_cast<int>(c.answer);
    }
}

TEST(ScriptedPrompter, ConfirmIsTrueOnlyForYes)
{
    ScriptedPrompter p;
    p.expectQuestion(Answer::Yes);
    p.expectQuestion(Answer::No);
    EXPECT_TRUE(p.confirm("Fortfahren?"));
    EXPECT_FALSE(p.confirm("Fortfahren?"));
}

TEST(ScriptedPrompter, RecordsEveryMessageWithItsKind)
{
    ScriptedPrompter p;
    p.information("Gespeichert.");
    p.warning("Kein Zähler erfasst.", "Zähler");
    p.error("Die Datei fehlt.");

    const QList<ScriptedPrompter::Message> expected{
        {Kind::Information, "Gespeichert."},
        {Kind::Warning, QStringLiteral("Kein Zähler erfasst.")},
        {Kind::Error, "Die Datei fehlt."},
    };
    EXPECT_EQ(p.messages(), expected);
    EXPECT_EQ(p.lastMessage(), (ScriptedPrompter::Message{Kind::Error, "Die Datei fehlt."}));
    EXPECT_TRUE(p.questions().isEmpty());
}

TEST(ScriptedPrompter, LastMessageWithoutAnyMessageThrows)
{
    EXPECT_THROW(ScriptedPrompter().lastMessage(), Error);
}

TEST(ScriptedPrompter, ClearForgetsMessagesQuestionsAndUnusedAnswers)
{
    ScriptedPrompter p;
    p.expectQuestion(Answer::Yes);
    p.askYesNo("Erste Frage?");
    p.expectText(std::nullopt);
    p.information("Fertig.");

    p.clear();
    EXPECT_TRUE(p.messages().isEmpty());
    EXPECT_TRUE(p.questions().isEmpty());
    EXPECT_TRUE(p.allAnswersUsed());
    EXPECT_THROW(p.askText("Name:"), Error);
}

// ---------------------------------------------------------------------------------------
// Installing a prompter

TEST(ScopedPrompter, InstallsForItsLifetimeAndRestoresThePrevious)
{
    Prompter& before = prompter();
    ScriptedPrompter outer;
    ScriptedPrompter inner;
    {
        ScopedPrompter installOuter(outer);
        EXPECT_EQ(&prompter(), &outer);
        {
            ScopedPrompter installInner(inner);
            EXPECT_EQ(&prompter(), &inner);
        }
        EXPECT_EQ(&prompter(), &outer);
    }
    EXPECT_EQ(&prompter(), &before);
}

// Removes any installed prompter for the test and puts it back afterwards.
class WithoutPrompter {
public:
    WithoutPrompter() : m_installed(&prompter()) { setPrompter(nullptr); }
    ~WithoutPrompter() { setPrompter(m_installed); }

private:
    Prompter* m_installed;
};

QStringList g_logged;
void collectLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_logged.append(text);
}

TEST(FallbackPrompter, LogsMessagesAndDeclinesEveryQuestion)
{
    WithoutPrompter noPrompter;
    Prompter& fallback = prompter();

    g_logged.clear();
    const QtMessageHandler previousHandler = qInstallMessageHandler(collectLog);
    fallback.error("Die Datei fehlt.");
    const Answer yesNo = fallback.askYesNo("Löschen?");
    qInstallMessageHandler(previousHandler);
    ASSERT_EQ(g_logged.size(), 2);
    EXPECT_TRUE(g_logged[0].contains("Die Datei fehlt.")) << qPrintable(g_logged[0]);
    EXPECT_TRUE(g_logged[1].contains(QStringLiteral("Löschen?"))) << qPrintable(g_logged[1]);

    EXPECT_EQ(yesNo, Answer::No);
    EXPECT_FALSE(fallback.confirm("Löschen?"));
    EXPECT_EQ(fallback.askYesNoCancel("Speichern?"), Answer::Cancel);
    EXPECT_EQ(fallback.askOkCancel("Weiter?"), Answer::Cancel);
    EXPECT_EQ(fallback.askText("Name:", "vorgegeben"), std::nullopt);
    EXPECT_EQ(fallback.askNumber("Betrag:", 5.0), std::nullopt);
    EXPECT_EQ(fallback.askDate("Datum:", QDate(2024, 1, 1)), std::nullopt);
    EXPECT_EQ(fallback.chooseOpenFile("Datei"), std::nullopt);
    EXPECT_EQ(fallback.chooseOpenFiles("Dateien"), std::nullopt);
    EXPECT_EQ(fallback.chooseSaveFile("Speichern unter"), std::nullopt);
    EXPECT_EQ(fallback.chooseFolder("Ordner"), std::nullopt);
}

// ---------------------------------------------------------------------------------------
// QtPrompter, driven headless: a timer finds the modal dialog while it runs and acts on it.

class QtPrompterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a QApplication";
    }
};

// Calls act with the modal dialog of type Dialog once it is shown. A dialog of another type,
// or none, is a failure; the other dialog is closed so that the test does not hang.
template <typename Dialog>
void whenDialogOpens(std::function<void(Dialog*)> act)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<Dialog*>(modal)) {
            timer->deleteLater();
            act(dialog);
        } else if (++*tries > 500) {
            timer->deleteLater();
            ADD_FAILURE() << "the expected dialog did not open";
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
        }
    });
    timer->start(10);
}

QStringList buttonTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        texts.append(button->text());
    texts.sort();
    return texts;
}

void clickButton(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << qPrintable(text);
    if (auto* box = qobject_cast<QDialog*>(dialog))
        box->reject();
}

TEST_F(QtPrompterTest, MessageBoxesHaveGermanButtonsAndTheApplicationNameAsCaption)
{
    const struct {
        const char* name;
        std::function<Answer(QtPrompter&)> ask;
        QStringList buttons;
        const char* defaultButton;
        const char* click;
        Answer expected;
    } cases[] = {
        {"askYesNo", [](QtPrompter& p) { return p.askYesNo("Löschen?"); }, {"Ja", "Nein"}, "Ja", "Nein", Answer::No},
        {"askYesNo defaultNo", [](QtPrompter& p) { return p.askYesNo("Löschen?", {}, true); }, {"Ja", "Nein"},
         "Nein", "Ja", Answer::Yes},
        {"askYesNoCancel", [](QtPrompter& p) { return p.askYesNoCancel("Speichern?"); },
         {"Abbrechen", "Ja", "Nein"}, "Ja", "Abbrechen", Answer::Cancel},
        {"askOkCancel", [](QtPrompter& p) { return p.askOkCancel("Weiter?"); }, {"Abbrechen", "OK"}, "OK", "OK",
         Answer::Ok},
        {"information", [](QtPrompter& p) { p.information("Fertig."); return Answer::Ok; }, {"OK"}, "OK", "OK",
         Answer::Ok},
        {"error", [](QtPrompter& p) { p.error("Fehlgeschlagen."); return Answer::Ok; }, {"OK"}, "OK", "OK",
         Answer::Ok},
    };
    for (const auto& c : cases) {
        QStringList seenButtons;
        QString seenDefault;
        QString seenCaption;
        whenDialogOpens<QMessageBox>([&](QMessageBox* box) {
            seenButtons = buttonTexts(box);
            seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            seenCaption = box->windowTitle();
            clickButton(box, QString::fromUtf8(c.click));
        });
        QtPrompter p;
        EXPECT_EQ(c.ask(p), c.expected) << c.name;
        EXPECT_EQ(seenButtons, c.buttons) << c.name;
        EXPECT_EQ(seenDefault, QString::fromUtf8(c.defaultButton)) << c.name;
        EXPECT_EQ(seenCaption, QGuiApplication::applicationDisplayName()) << c.name;
    }
}

TEST_F(QtPrompterTest, AskNumberShowsADecimalComma)
{
    QString shown;
    QStringList buttons;
    whenDialogOpens<QInputDialog>([&](QInputDialog* dialog) {
        if (auto* spinBox = dialog->findChild<QDoubleSpinBox*>())
            shown = spinBox->text();
        buttons = buttonTexts(dialog);
        dialog->setDoubleValue(3.25);
        clickButton(dialog, "OK");
    });
    QtPrompter p;
    EXPECT_EQ(p.askNumber("Betrag:", 1234.5, 2, "Betrag"), 3.25);
    EXPECT_EQ(shown, QStringLiteral("1234,50"));
    EXPECT_EQ(buttons, QStringList({"Abbrechen", "OK"}));
}

TEST_F(QtPrompterTest, AskDateUsesADateEditWithCalendar)
{
    QString shown;
    bool calendarPopup = false;
    whenDialogOpens<QDialog>([&](QDialog* dialog) {
        auto* dateEdit = dialog->findChild<DateEdit*>();
        if (!dateEdit) {
            ADD_FAILURE() << "no date edit";
            dialog->reject();
            return;
        }
        shown = dateEdit->text();
        calendarPopup = dateEdit->findChild<QAction*>("calendarButton") != nullptr;
        dateEdit->setDate(QDate(2024, 12, 31));
        clickButton(dialog, "OK");
    });
    QtPrompter p;
    EXPECT_EQ(p.askDate("Stichtag:", QDate(2024, 2, 3)), QDate(2024, 12, 31));
    EXPECT_EQ(shown, QStringLiteral("03.02.2024"));
    EXPECT_TRUE(calendarPopup);

    whenDialogOpens<QDialog>([&](QDialog* dialog) { clickButton(dialog, "Abbrechen"); });
    EXPECT_EQ(p.askDate("Stichtag:", QDate(2024, 2, 3)), std::nullopt);
}

TEST_F(QtPrompterTest, SecretTextIsEnteredMasked)
{
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    whenDialogOpens<QInputDialog>([&](QInputDialog* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>())
            echo = edit->echoMode();
        dialog->setTextValue("geheim");
        clickButton(dialog, "OK");
    });
    QtPrompter p;
    EXPECT_EQ(p.askText("Passwort:", {}, {}, true), QStringLiteral("geheim"));
    EXPECT_EQ(echo, QLineEdit::Password);

    whenDialogOpens<QInputDialog>([&](QInputDialog* dialog) { clickButton(dialog, "Abbrechen"); });
    EXPECT_EQ(p.askText("Name:", "Meier"), std::nullopt);
}

} // namespace
} // namespace qel
