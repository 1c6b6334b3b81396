// The meter pages of the plot form and their dialogs driven headless as a volunteer typing a
// round of readings from a paper list would: Enter moves on, OK saves, the close button and
// cancel save nothing, refused values keep the dialog open with the reason.

#include "PlotsTestSupport.h"
#include "ModalDialogs.h"
#include "foundation/FormTestSupport.h"

#include "members_plots/Meters.h"
#include "members_plots/ui/MeterPage.h"
#include "members_plots/ui/TfAblesung.h"
#include "members_plots/ui/TfEichfristDlg.h"
#include "members_plots/ui/TfParzMask.h"
#include "members_plots/ui/TfParzellen.h"
#include "members_plots/ui/TfZKorr.h"
#include "members_plots/ui/TfZaehlerdaten.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace qel {
namespace {

using test::answerModal;

// Dereferences the result of Money::parse without a check, so callers pass only literals that
// parse, in the form a user types: "17,5" or "130", and also "250.5".
Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// These wrappers make each step read as the user's action: typing a text into an edit, or pressing
// Return on a widget.
void type(QLineEdit* edit, const QString& text)
{
    test::typeText(edit, text);
}

// In the reading dialog, Return on a field moves on to the next one, and Return in the last field
// acts as OK. The tests below rely on both.
void enter(QWidget* widget)
{
    test::pressKey(widget, Qt::Key_Return);
}

// A dialog a failed step left open is closed, so the test goes on instead of waiting.
class CloseAfter {
public:
    // The QPointer becomes null if the dialog is destroyed first, so the destructor then does
    // nothing.
    explicit CloseAfter(QDialog& dialog) : m_dialog(&dialog) {}
    ~CloseAfter()
    {
        // Only a dialog that is still visible is rejected. A dialog that OK, cancel or Escape
        // already closed is left alone, so the guard does no harm after a step that finished
        // normally.
        if (m_dialog && m_dialog->isVisible())
            m_dialog->reject();
    }

private:
    QPointer<QDialog> m_dialog;
};

// Each test starts with plots 1 to 3. Each plot has one active water meter numbered W-p with a
// start reading of 10·p, and each test has a plot list to open the plot form from.
class MeterWindows : public test::PlotsTest {
protected:
    MeterWindows()
    {
        // For example, plot 2 gets meter W-2 with start 20, and 20 is then the old reading that
        // its first reading dialog shows.
        for (int p = 1; p <= 3; ++p) {
            plot(p, 1, QString::number(p));
            MeterData data = NewMeterData(MeterKind::PlotWater);
            data.number = QStringLiteral("W-%1").arg(p);
            data.start = Money::fromInt(10 * p);
            // Each meter is saved in its own unit of work, so all three are committed before the
            // list window reads them.
            UnitOfWork::run(db(), [&](db::Transaction& t) { SaveMeter(t, MeterKind::PlotWater, p, {}, data); });
        }
        list = std::make_unique<TfParzellen>(context);
    }

    // Opens the plot form on the plot and its page "Wasser"; `steps` drive the page.
    void onWaterPage(qint64 idPz, const std::function<void(TfParzMask&, MeterPage&)>& steps)
    {
        // The list's record set must stand on the plot, because the double click below opens the
        // form for the current row.
        ASSERT_TRUE(list->frTab()->CD().locate("ID_PZ", idPz));
        // The runner stands in for the modal run of the plot form. It switches to the water page,
        // lets the steps drive it, and answers Accepted only if SaveClick succeeds, so every test
        // also goes through the form's save.
        list->setMaskRunner([&](TfParzMask& form) {
            form.setActivePage(TfParzMask::Wasser);
            steps(form, *form.waterMeters());
            return form.SaveClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // The runner, and with it the steps and the save, has run by the time this returns.
        // Callers check the database right after it.
        list->frTabGridDblClick();
    }
    // Returns every plot water reading as one pipe-joined row in ID_ABL order, with an ISO date
    // and three decimals for each amount, e.g. "2|W-2|2024-10-01|20.000|25.125|5.125|".
    QStringList readings()
    {
        QStringList rows;
        // This read-only transaction is committed at the end, so each call sees what is committed
        // at that moment.
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement s(t, "select ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH, BEM from T_PARZ_WZ_ABL order by ID_ABL");
        db::ResultSet r = s.open();
        while (r.next())
            rows << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toDate().toString(Qt::ISODate),
                                r.value(3).toMoney().toString(3), r.value(4).toMoney().toString(3),
                                r.value(5).toMoney().toString(3), r.value(6).toString()}
                        .join(u'|');
        t.commit();
        return rows;
    }

    std::unique_ptr<TfParzellen> list;
};

TEST_F(MeterWindows, ARoundOfReadingsIsTypedForThreePlotsInARow)
{
    // Each case is one plot's line of the paper list.
    struct Case {
        qint64 plot;
        const char* date;  // typed only for the first plot: the others start with it
        const char* value;
        const char* remark;
    };
    // Worked example: plot 2 has old reading 20, and the new reading 25,125 gives consumption
    // 5.125. Plot 3's reading of 30 equals its start, so its consumption is 0.
    const Case cases[] = {{1, "1.10.24", "17,5", "Größe geprüft"}, {2, "", "25,125", ""}, {3, "", "30", "Zähler verplombt"}};
    for (const Case& c : cases) {
        onWaterPage(c.plot, [&](TfParzMask&, MeterPage& page) {
            EXPECT_EQ(page.currentMeter().number, QStringLiteral("W-%1").arg(c.plot));
            bool shown = false;
            // The handler is registered before NewReading opens the dialog, and it runs while the
            // dialog is modal.
            answerModal<TfAblesung>([&](TfAblesung& dialog) {
            const CloseAfter close(dialog);
                shown = true;
                // The old reading is the meter's start reading.
                EXPECT_EQ(dialog.previousEdit()->money(), Money::fromInt(10 * c.plot));
                // An empty date string means the date is not typed. The dialog must then already
                // carry the date that was used for plot 1.
                if (*c.date) {
                    type(dialog.dateEdit(), QString::fromLatin1(c.date));
                    enter(dialog.dateEdit());
                } else {
                    EXPECT_EQ(dialog.dateEdit()->date(), QDate(2024, 10, 1));
                }
                type(dialog.currentEdit(), QString::fromLatin1(c.value));
                enter(dialog.currentEdit());
                // Return is pressed on each field in turn, as a user walking the dialog would. The
                // old reading is passed over unchanged.
                enter(dialog.previousEdit());
                type(dialog.remarkEdit(), QString::fromUtf8(c.remark));
                // Enter in the last field is OK.
                enter(dialog.remarkEdit());
            });
            // The flag shown proves that NewReading really opened the dialog and the handler ran.
            page.NewReading();
            EXPECT_TRUE(shown);
            // The new reading is shown and current.
            EXPECT_EQ(page.readingGrid()->CD().rowCount(), 1);
            EXPECT_EQ(page.readingGrid()->CD().value("ENDSTAND").toMoney(), *Money::parse(QString::fromLatin1(c.value)));
        });
    }
    // Each old reading is the meter's start, and each consumption is the new reading minus the old
    // one.
    EXPECT_EQ(readings(), (QStringList{"1|W-1|2024-10-01|10.000|17.500|7.500|Größe geprüft",
                                       "2|W-2|2024-10-01|20.000|25.125|5.125|", "3|W-3|2024-10-01|30.000|30.000|0.000|Zähler verplombt"}));
    // No message was shown, so none of the typed values was refused.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// After an exchange the plot has a retired meter beside the one in use: the page opens on the
// meter in use, whatever their numbers, and a new reading goes onto it.
TEST_F(MeterWindows, ThePageOpensOnTheMeterInUse)
{
    // Two retired meters are added to plot 1, W-0 and X-9. One number sorts before the active W-1
    // and one after it, so the checks cannot pass by number order alone.
    MeterData retired = NewMeterData(MeterKind::PlotWater);
    retired.number = QStringLiteral("W-0");
    retired.active = false;
    UnitOfWork::run(db(), [&](db::Transaction& t) { SaveMeter(t, MeterKind::PlotWater, 1, {}, retired); });
    MeterData later = NewMeterData(MeterKind::PlotWater);
    later.number = QStringLiteral("X-9");
    later.active = false;
    UnitOfWork::run(db(), [&](db::Transaction& t) { SaveMeter(t, MeterKind::PlotWater, 1, {}, later); });

    onWaterPage(1, [&](TfParzMask&, MeterPage& page) {
        // The current meter is the active one, W-1.
        EXPECT_EQ(page.currentMeter().number, QStringLiteral("W-1"));
        QStringList order;
        RecordSet& meters = page.meterGrid()->CD();
        for (int row = 0; row < meters.rowCount(); ++row)
            order << meters.valueOf(meters.idAt(row), meters.fieldIndex(QStringLiteral("ZNUMMER"))).toString();
        // The meter grid puts the meter in use first and the retired meters after it, W-0 before
        // X-9.
        EXPECT_EQ(order, (QStringList{"W-1", "W-0", "X-9"}));
    });
}

TEST_F(MeterWindows, TheCloseButtonAndCancelSaveNothing)
{
    onWaterPage(1, [&](TfParzMask&, MeterPage& page) {
        // The loop runs twice: once leaving through the window's close, once through the cancel
        // button, each time with a date and a reading typed.
        for (const bool closeButton : {true, false}) {
            answerModal<TfAblesung>([&](TfAblesung& dialog) {
            const CloseAfter close(dialog);
                type(dialog.dateEdit(), "1.10.24");
                type(dialog.currentEdit(), "17,5");
                if (closeButton)
                    dialog.close();
                else
                    dialog.findChild<QPushButton*>("btCancel")->click();
            });
            page.NewReading();
        }
        // Neither way out added a row to the grid, and the database check below confirms that
        // nothing was written.
        EXPECT_EQ(page.readingGrid()->CD().rowCount(), 0);
    });
    EXPECT_TRUE(readings().isEmpty());
}

// Escape on a reading with input asks before it drops the input: "Nein" keeps the dialog.
TEST_F(MeterWindows, EscapeOnAReadingWithInputAsksFirst)
{
    onWaterPage(1, [&](TfParzMask&, MeterPage& page) {
        answerModal<TfAblesung>([&](TfAblesung& dialog) {
            const CloseAfter close(dialog);
            // The dialog's shown values must be taken before typing, so that the typed 17,5 counts
            // as input that Escape asks about.
            QCoreApplication::processEvents();  // the shown values are taken
            type(dialog.currentEdit(), "17,5");
            // The answer is queued before Escape. "No" must keep the dialog open and keep the
            // typed value.
            prompter.expectQuestion(Prompter::Answer::No);
            EXPECT_TRUE(test::pressEscape(dialog, dialog.currentEdit()));
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.currentEdit()->money(), m("17,5"));
            // Escape on another field asks the same question again, and "Yes" closes the dialog
            // without saving.
            prompter.expectQuestion(Prompter::Answer::Yes);
            EXPECT_TRUE(test::pressEscape(dialog, dialog.remarkEdit()));
            EXPECT_FALSE(dialog.isVisible());
        });
        page.NewReading();
    });
    EXPECT_TRUE(readings().isEmpty());
    // Both Escapes asked with the same text, and allAnswersUsed confirms that both queued answers
    // were used.
    EXPECT_EQ(prompter.questions(), QStringList(2, QStringLiteral("Änderungen verwerfen?")));
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(MeterWindows, ARefusedReadingKeepsTheDialogOpenUntilConfirmed)
{
    // A reading from 10 to 130 dated 1 Oct 2024 already exists, so the dialog shows 130 as the old
    // reading.
    ExecuteIBSQL(db(), "insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
                       "values (100, 1, 'W-1', '2024-10-01', 10, 130, 120)");
    onWaterPage(1, [&](TfParzMask&, MeterPage& page) {
        answerModal<TfAblesung>([&](TfAblesung& dialog) {
            const CloseAfter close(dialog);
            EXPECT_EQ(dialog.previousEdit()->money(), m("130"));
            type(dialog.dateEdit(), "1.10.25");
            type(dialog.currentEdit(), "120");
            // The value 120 is below the last reading of 130, so OK is refused and the current
            // edit is reset to 130.
            EXPECT_FALSE(dialog.OKClick());
            EXPECT_EQ(prompter.lastMessage().text, "Neuer Stand kann nicht kleiner sein und wird auf letzten\nStand gesetzt!");
            EXPECT_EQ(dialog.currentEdit()->money(), m("130"));
            // A date before the existing reading is refused as well, because a later reading
            // already exists.
            type(dialog.dateEdit(), "1.9.24");
            type(dialog.currentEdit(), "140");
            EXPECT_FALSE(dialog.OKClick());
            EXPECT_EQ(prompter.lastMessage().text, " Es sind bereits spätere Ablesungen vorhanden,\n Speichern nicht möglich!");
            // The user confirms the exception: a reading below the last one, consumption -10.
            type(dialog.dateEdit(), "1.10.25");
            type(dialog.currentEdit(), "120");
            // With the box checked, the reading below the last one is accepted. Its consumption is
            // 120 − 130 = −10.
            dialog.freeBox()->setChecked(true);
            EXPECT_TRUE(dialog.OKClick()) << prompter.lastMessage().text.toStdString();
        });
        page.NewReading();
        // The database now holds the inserted reading and the new one.
        EXPECT_EQ(readings().size(), 2);
        EXPECT_EQ(page.readingGrid()->CD().value("ENDSTAND").toMoney(), m("120"));
        // Editing it again: the box is off, the check is on.
        answerModal<TfAblesung>([&](TfAblesung& dialog) {
            const CloseAfter close(dialog);
            // The box is not stored as checked, so editing the reading again refuses a value below
            // the last reading once more.
            EXPECT_FALSE(dialog.freeBox()->isChecked());
            type(dialog.currentEdit(), "119");
            EXPECT_FALSE(dialog.OKClick());
            // Rejecting explicitly ensures that the edit saves nothing.
            dialog.reject();
        });
        page.EditReading();
    });
    // The new reading comes first in ID_ABL order, so its drawn key is below the 100 inserted
    // directly.
    EXPECT_EQ(readings().first(), "1|W-1|2025-10-01|130.000|120.000|-10.000|");
}

// A reading another seat saved on the same day while this dialog was open is named as the
// other seat's, not as a later reading the page does not show; the start shown follows it.
TEST_F(MeterWindows, AReadingAnotherSeatSavedMeanwhileIsNamedAsSuch)
{
    onWaterPage(1, [&](TfParzMask&, MeterPage& page) {
        answerModal<TfAblesung>([&](TfAblesung& dialog) {
            const CloseAfter close(dialog);
            EXPECT_EQ(dialog.previousEdit()->money(), m("10"));
            type(dialog.dateEdit(), "1.10.24");
            type(dialog.currentEdit(), "25,25");
            // The other seat's reading of the same day, committed meanwhile.
            ExecuteIBSQL(db(), "insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
                               "values (100, 1, 'W-1', '2024-10-01', 10, 17.5, 7.5)");
            // The other seat's reading on the same date makes OK fail. The message names the other
            // seat and the changed old reading.
            EXPECT_FALSE(dialog.OKClick());
            EXPECT_EQ(prompter.lastMessage().text,
                      "Zu diesem Zähler wurde inzwischen an einem anderen Arbeitsplatz eine Ablesung eingetragen: der "
                      "Zählerstand alt ist jetzt 17,5 statt 10.\nDie Ablesung wurde nicht gespeichert.\n"
                      "Der Zählerstand alt ist angepasst; bitte prüfen Sie Datum und neuen Stand.");
            // The old reading now follows the other seat's end reading of 17,5 instead of the
            // start of 10.
            EXPECT_EQ(dialog.previousEdit()->money(), m("17,5"));
            // A day later it follows the other seat's reading.
            type(dialog.dateEdit(), "2.10.24");
            // On the next day the reading is saved after the other one: 25,25 − 17,5 gives 7.750.
            EXPECT_TRUE(dialog.OKClick()) << prompter.lastMessage().text.toStdString();
        });
        page.NewReading();
    });
    QStringList saved = readings();
    // The rows are sorted, so the check does not depend on which of the two keys is smaller.
    saved.sort();
    EXPECT_EQ(saved, (QStringList{"1|W-1|2024-10-01|10.000|17.500|7.500|", "1|W-1|2024-10-02|17.500|25.250|7.750|"}));
}

TEST_F(MeterWindows, ANewMeterWithCalibrationReplacesTheOldOne)
{
    onWaterPage(2, [&](TfParzMask&, MeterPage& page) {
        answerModal<TfZaehlerdaten>([&](TfZaehlerdaten& dialog) {
            const CloseAfter close(dialog);
            // A new meter starts as active, with an empty start reading.
            EXPECT_TRUE(dialog.activeBox()->isChecked());
            EXPECT_EQ(dialog.startEdit()->money(), Money());
            // An empty number keeps it open.
            EXPECT_FALSE(dialog.OKClick());
            EXPECT_EQ(prompter.lastMessage().text, "Geben Sie bitte eine Zählernummer ein. ");
            // Calculating the valid-until year without a calibration year only shows a message.
            dialog.BerechnenClick();
            EXPECT_EQ(prompter.lastMessage().text, "Bitte Eichjahr eintragen");
            type(dialog.numberEdit(), "W-2b");
            type(dialog.startEdit(), "3,5");
            type(dialog.calibrationYearEdit(), "2015");
            answerModal<TfEichfristDlg>([&](TfEichfristDlg& calibration) {
                const CloseAfter close(calibration);
                EXPECT_EQ(calibration.periodBox()->count(), 2);  // the water classes: 5 and 6 years
                // The period of 6 is chosen by its text, so the check does not depend on the order
                // of the classes in the box.
                calibration.periodBox()->setCurrentIndex(calibration.periodBox()->findText("6"));
                calibration.takeButton()->click();
            });
            // The valid-until year is the calibration year plus the period: 2015 + 6 = 2021.
            dialog.BerechnenClick();
            EXPECT_EQ(dialog.validUntilEdit()->text(), "2021");
            EXPECT_TRUE(dialog.OKClick());
        });
        page.NewMeter();
        EXPECT_EQ(page.currentMeter().number, "W-2b");
        // The plot now lists two meters: the new one, which is current, and the old W-2.
        EXPECT_EQ(page.meterGrid()->CD().rowCount(), 2);
    });
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_WZ where ID_PZ=2 and ZNUMMER='W-2b' and AKTIV='J' and GUELTIG_BIS=2021 "
                    "and EICHJAHR=2015 and ASTAND=3.5"),
              1);
    // The old meter is kept but marked as no longer in use.
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_WZ where ID_PZ=2 and ZNUMMER='W-2' and AKTIV='N'"), 1);
}

TEST_F(MeterWindows, ACorrectionBelowTheStartBooksNothing)
{
    onWaterPage(3, [&](TfParzMask&, MeterPage& page) {
        answerModal<TfZKorr>([&](TfZKorr& dialog) {
            const CloseAfter close(dialog);
            // 29 is below W-3's start of 30, so the booking is refused.
            type(dialog.valueEdit(), "29");
            EXPECT_FALSE(dialog.BuchenClick());
            EXPECT_EQ(prompter.lastMessage().text, "Zählerstand kann nicht kleiner als der Anfangsstand sein");
            type(dialog.valueEdit(), "45");
            // Return in the value edit books the correction of 45.
            enter(dialog.valueEdit());
        });
        page.CorrectionClick();
        EXPECT_EQ(page.readingGrid()->CD().rowCount(), 1);
    });
    // The correction is dated today. Its start and end are both 45, its consumption is 0, and its
    // remark is fixed.
    EXPECT_EQ(readings(), QStringList{"3|W-3|" + QDate::currentDate().toString(Qt::ISODate) + "|45.000|45.000|0.000|Korrekturbuchung"});
}

TEST_F(MeterWindows, DeletingAMeterNamesHowManyReadingsGoWithIt)
{
    const struct {
        int readings;
        QString question;
    } cases[] = {
        {0, "Zähler W-1 löschen?"},
        {1, "Zähler W-1 mit seiner Ablesung löschen?"},
        {2, "Zähler W-1 mit seinen 2 Ablesungen löschen?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readings);
        // Readings are cleared for each case, so each count starts from zero.
        ExecuteIBSQL(db(), "delete from T_PARZ_WZ_ABL");
        for (int i = 0; i < c.readings; ++i)
            UnitOfWork::run(db(), [&](db::Transaction& t) {
                // Each correction gets its own day, 1 + i March, and its own value, 20 + i.
                BookCorrection(t, {MeterKind::PlotWater, 1, QStringLiteral("W-1")}, QDate(2024, 3, 1 + i),
                               Money::fromInt(20 + i));
            });
        onWaterPage(1, [&](TfParzMask&, MeterPage& page) {
            ASSERT_EQ(page.meterGrid()->CD().value("ZNUMMER").toString(), "W-1");
            // "No" is queued, so the delete asks its question but removes nothing.
            prompter.expectQuestion(Prompter::Answer::No);
            page.DeleteMeterClick();
            ASSERT_FALSE(prompter.questions().isEmpty());
            // The question names the readings that would go with the meter: none, one, or how
            // many.
            EXPECT_EQ(prompter.questions().last(), c.question);
        });
        EXPECT_EQ(readings().size(), c.readings) << "\"Nein\" deletes nothing";
    }
}

TEST_F(MeterWindows, MainMetersOfTheClubWithTheirReadings)
{
    // The page is built directly for a club's main water meters. Club 1 owns it, and enter opens
    // its grids without a plot form.
    MeterPage water(context, MeterKind::MainWater);
    water.setOwner(1);
    water.enter();
    for (const char* number : {"HW-1", "HW-2"}) {
        answerModal<TfZaehlerdaten>([&](TfZaehlerdaten& dialog) {
            const CloseAfter close(dialog);
            EXPECT_EQ(dialog.windowTitle(), "Hauptzählerdaten");
            // A new main meter: factor 1, entered today, in use.
            EXPECT_EQ(dialog.factorEdit()->money(), Money::fromInt(1));
            EXPECT_EQ(dialog.createdEdit()->date(), QDate::currentDate());
            EXPECT_TRUE(dialog.activeBox()->isChecked());
            type(dialog.numberEdit(), QString::fromLatin1(number));
            // "1.000" is read with German grouping as 1000, which the reading dialog later shows
            // as the old reading.
            type(dialog.startEdit(), "1.000");
            enter(dialog.numberEdit());
            EXPECT_TRUE(dialog.OKClick());
        });
        water.NewMeter();
    }
    // Both stay in use; the second is current.
    EXPECT_EQ(water.meterGrid()->CD().rowCount(), 2);
    // A new main meter does not retire the first one. The last one added is current.
    EXPECT_EQ(water.currentMeter().number, "HW-2");
    answerModal<TfAblesung>([&](TfAblesung& dialog) {
            const CloseAfter close(dialog);
        EXPECT_FALSE(dialog.freeBox()->isVisible());
        // An empty date shows that main meters get no preset date.
        EXPECT_FALSE(dialog.dateEdit()->date().isValid());  // no preset date for main meters
        EXPECT_EQ(dialog.previousEdit()->money(), Money::fromInt(1000));
        type(dialog.dateEdit(), "31.12.24");
        enter(dialog.dateEdit());
        // "1.250,5" is 1250.5, so the consumption is 1250.5 − 1000 = 250.5.
        type(dialog.currentEdit(), "1.250,5");
        enter(dialog.currentEdit());
        enter(dialog.previousEdit());
        enter(dialog.remarkEdit());
    });
    water.NewReading();
    EXPECT_EQ(water.readingGrid()->CD().rowCount(), 1);
    // Another meter shows its own readings.
    ASSERT_TRUE(water.meterGrid()->CD().locate("ZNUMMER", "HW-1"));
    EXPECT_EQ(water.readingGrid()->CD().rowCount(), 0);
    ASSERT_TRUE(water.meterGrid()->CD().locate("ZNUMMER", "HW-2"));
    EXPECT_EQ(water.readingGrid()->CD().value("VERBRAUCH").toMoney(), m("250.5"));
    // leave closes the page's grids and reports success.
    EXPECT_TRUE(water.leave());
    EXPECT_FALSE(water.meterGrid()->CD().isOpen());
    // Both main meters are stored as in use, with factor 1.
    EXPECT_EQ(count("select count(*) as ANZ from T_HAUPT_WZ where ID_VE=1 and AKTIV='J' and MULTIPLIKATOR=1"), 2);
}

TEST_F(MeterWindows, TheGridsShowTheDecimalsAReadingKeeps)
{
    MeterPage water(context, MeterKind::MainWater);
    water.setOwner(1);
    water.enter();
    answerModal<TfZaehlerdaten>([&](TfZaehlerdaten& dialog) {
        const CloseAfter close(dialog);
        type(dialog.numberEdit(), QStringLiteral("HW-1"));
        // A start of 1000.5 gives a consumption of 1250.1234 − 1000.5 = 249.6234 for the reading
        // below.
        type(dialog.startEdit(), "1.000,5");
        enter(dialog.numberEdit());
        EXPECT_TRUE(dialog.OKClick());
    });
    water.NewMeter();
    answerModal<TfAblesung>([&](TfAblesung& dialog) {
        const CloseAfter close(dialog);
        type(dialog.dateEdit(), "31.12.24");
        enter(dialog.dateEdit());
        type(dialog.currentEdit(), "1.250,1234");
        enter(dialog.currentEdit());
        enter(dialog.previousEdit());
        enter(dialog.remarkEdit());
    });
    water.NewReading();
    // shown reads the display text of the first row in the named column of a grid's model.
    auto shown = [](TfrTabG& grid, const char* field) {
        return grid.model()->index(0, grid.ColumnByName(QString::fromLatin1(field))).data(Qt::DisplayRole).toString();
    };
    ASSERT_EQ(water.readingGrid()->CD().rowCount(), 1);
    EXPECT_EQ(shown(*water.readingGrid(), "ENDSTAND"), "1.250,1234");
    EXPECT_EQ(shown(*water.readingGrid(), "VERBRAUCH"), "249,6234");
    // The start shows two decimals, while the reading and the consumption keep the four digits
    // that were typed.
    EXPECT_EQ(shown(*water.readingGrid(), "ANFSTAND"), "1.000,50");
    EXPECT_EQ(shown(*water.meterGrid(), "ASTAND"), "1.000,50");
    EXPECT_TRUE(water.leave());
}

} // namespace
} // namespace qel
