// Window positions and per-user values in the main database.

#include "TestDatabase.h"

#include "foundation/data/UserValues.h"
#include "foundation/sql/SqlHelpers.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <gtest/gtest.h>

namespace qel {
namespace {

class UserValuesTest : public test::DatabaseTest {
protected:
    // Reads the stored row for a form and name into T, L, W, H. As move(120, 80) shows below, the
    // first value holds y and the second holds x.
    VarArray stored(const QString& form, const QString& name)
    {
        VarArray row;
        GetIBSQLResults(db(), "T, L, W, H", "select T, L, W, H from T_FORM_KOORD where FORM = ? and NAME = ?", row,
                        {form, name});
        return row;
    }
};

TEST_F(UserValuesTest, AWindowOpenedForTheFirstTimeKeepsItsDesign)
{
    QWidget window;
    window.setGeometry(30, 40, 500, 300);
    // Nothing is stored for this form and user, so the window keeps the geometry it was given.
    ReadFormKoord(db(), "MITGLIEDER", "ANNA", window);
    EXPECT_EQ(window.pos(), QPoint(30, 40));
    EXPECT_EQ(window.size(), QSize(500, 300));
}

TEST_F(UserValuesTest, PositionIsStoredPerWindowAndUserInUpperCase)
{
    QWidget window;
    window.move(120, 80);
    window.resize(640, 480);
    // Mixed-case names are stored upper-case, so this row is found under MITGLIEDER and ANNA, and
    // the read below in other cases finds it too.
    WriteFormKoord(db(), "Mitglieder", "anna", window);
    EXPECT_EQ(stored("MITGLIEDER", "ANNA"), (VarArray{80, 120, 640, 480}));

    QWidget again;
    again.resize(400, 300);
    ReadFormKoord(db(), "mitglieder", "Anna", again);
    EXPECT_EQ(again.pos(), QPoint(120, 80));
    EXPECT_EQ(again.size(), QSize(640, 480));

    // Storing again updates the one row.
    window.move(5, 6);
    WriteFormKoord(db(), "MITGLIEDER", "ANNA", window);
    EXPECT_EQ(stored("MITGLIEDER", "ANNA"), (VarArray{6, 5, 640, 480}));
    // Writing again under the same form and user updates that row instead of adding one.
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_FORM_KOORD").toInt(), 1);
}

TEST_F(UserValuesTest, AStoredSizeSmallerThanTheDesignIsIgnoredButThePositionApplies)
{
    // Writes the row directly; the arguments are form, name, then y 10, x 20, width 300 and height
    // 900.
    ExecuteIBSQL(db(), "execute procedure P_WRITE_FORMKOORD(?, ?, ?, ?, ?, ?)", {"JOURNALE", "ANNA", 10, 20, 300, 900});
    QWidget window;
    window.resize(500, 400);
    ReadFormKoord(db(), "JOURNALE", "ANNA", window);
    EXPECT_EQ(window.pos(), QPoint(20, 10));
    // A stored width of 300 is below the design width of 500, so 500 stays; the height of 900 is
    // at least 400, so it is taken.
    EXPECT_EQ(window.size(), QSize(500, 900)); // width too small, height taken

    QWidget tool;
    tool.resize(500, 400);
    ReadFormKoordDB(db(), "JOURNALE", "ANNA", tool); // the tools' variant sets all four
    // Takes the stored width and height even where they are below the design size.
    EXPECT_EQ(tool.size(), QSize(300, 900));
}

TEST_F(UserValuesTest, AMaximisedWindowOf1024By768IsStoredAs984By708AtTheOrigin)
{
    QWidget window;
    window.setGeometry(0, 0, 1024, 768);
    window.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(window.isMaximized());
    WriteFormKoord(db(), "PARZELLEN", "ANNA", window);
    // A maximised 1024 by 768 is stored at 0, 0 with 40 less in width and 60 less in height (984
    // by 708). Writing also leaves the window no longer maximised.
    EXPECT_EQ(stored("PARZELLEN", "ANNA"), (VarArray{0, 0, 984, 708}));
    EXPECT_FALSE(window.isMaximized());

    // The flag alone selects the rule: true moves the rectangle to the origin and shrinks it,
    // false returns it unchanged.
    EXPECT_EQ(StoredFormGeometry(QRect(10, 10, 1024, 768), true), QRect(0, 0, 984, 708));
    EXPECT_EQ(StoredFormGeometry(QRect(10, 10, 1024, 768), false), QRect(10, 10, 1024, 768));
}

TEST_F(UserValuesTest, SavingWithoutTheTableIsSilent)
{
    ExecuteIBSQL(db(), "drop procedure P_WRITE_FORMKOORD");
    QWidget window;
    // Without the procedure, writing returns without throwing.
    EXPECT_NO_THROW(WriteFormKoord(db(), "X", "ANNA", window));
}

TEST_F(UserValuesTest, PerUserValuesWithDefaults)
{
    EXPECT_EQ(ReadUsrParam(db(), "ANNA", "LETZTES_MITGLIED", "0"), QStringLiteral("0"));
    ASSERT_TRUE(WriteUsrParam(db(), "ANNA", "LETZTES_MITGLIED", "4711"));
    EXPECT_EQ(ReadUsrParam(db(), "anna", "letztes_mitglied", "0"), QStringLiteral("4711"));
    ASSERT_TRUE(WriteUsrParam(db(), "ANNA", "LETZTES_MITGLIED", ""));
    // A value written as empty reads back as the default.
    EXPECT_EQ(ReadUsrParam(db(), "ANNA", "LETZTES_MITGLIED", "0"), QStringLiteral("0")); // empty gives the default
    EXPECT_EQ(ReadUsrParam(db(), "BERND", "LETZTES_MITGLIED", "-"), QStringLiteral("-")); // per user

    // Long values (grid layouts) and the installation-wide user DEFAULT.
    const QString layout = QStringLiteral("NAME=120;VORNAME=90;ORT=Großenhain;").repeated(300);
    ASSERT_TRUE(WriteUsrParam(db(), "DEFAULT", "TESTENV", "J"));
    ASSERT_TRUE(WriteUsrParam(db(), "ANNA", "GRID_TFMITGLIEDER", layout));
    EXPECT_EQ(ReadUsrParam(db(), "DEFAULT", "TESTENV", "F"), QStringLiteral("J"));
    EXPECT_EQ(ReadUsrParam(db(), "ANNA", "GRID_TFMITGLIEDER", ""), layout);
}

TEST_F(UserValuesTest, ReadingNeverFails)
{
    ExecuteIBSQL(db(), "drop procedure P_READ_USR_PARAM");
    // With the procedure dropped, reading returns the default instead of failing.
    EXPECT_EQ(ReadUsrParam(db(), "ANNA", "X", "Vorgabe"), QStringLiteral("Vorgabe"));
}

TEST_F(UserValuesTest, AChildWindowOfTheWorkAreaReopensInTheFrameItWasLeftIn)
{
    QMdiArea area;
    area.resize(1400, 900);
    area.show();

    auto* window = new QWidget;
    window->resize(300, 200);
    ReadFormKoord(db(), "MITGLIEDER", "ANNA", *window);  // nothing stored yet
    QMdiSubWindow* frame = area.addSubWindow(window);
    frame->show();
    // Nothing is stored for ANNA yet, so the geometry is set by hand and written; what is stored
    // is the frame's geometry, not that of the inner widget.
    RestoreFrameGeometry(*frame);
    frame->setGeometry(110, 70, 900, 600);
    WriteFormKoord(db(), "MITGLIEDER", "ANNA", *window);
    EXPECT_EQ(stored("MITGLIEDER", "ANNA"), (VarArray{70, 110, 900, 600})) << "the frame, not the inner widget";
    frame->close();
    delete frame;

    auto* again = new QWidget;
    again->resize(300, 200);
    ReadFormKoord(db(), "MITGLIEDER", "ANNA", *again);
    QMdiSubWindow* reopened = area.addSubWindow(again);
    reopened->show();
    // The frame of the reopened window takes the stored 110, 70, 900, 600.
    RestoreFrameGeometry(*reopened);
    EXPECT_EQ(reopened->geometry(), QRect(110, 70, 900, 600));

    // Another user keeps the frame the work area gives.
    auto* other = new QWidget;
    other->resize(300, 200);
    ReadFormKoord(db(), "MITGLIEDER", "BERND", *other);
    QMdiSubWindow* placed = area.addSubWindow(other);
    placed->show();
    const QRect given = placed->geometry();
    // Nothing is stored for BERND, so restoring leaves the place the work area chose.
    RestoreFrameGeometry(*placed);
    EXPECT_EQ(placed->geometry(), given);

    // A maximised child is stored as the frame a little smaller than the work area.
    reopened->showMaximized();
    const QSize full = reopened->size();
    WriteFormKoord(db(), "MITGLIEDER", "ANNA", *again);
    // Follows the same rule as StoredFormGeometry: stored at the origin with 40 less in width and
    // 60 less in height than the maximised frame.
    EXPECT_EQ(stored("MITGLIEDER", "ANNA"), (VarArray{0, 0, full.width() - 40, full.height() - 60}));
}

} // namespace
} // namespace qel
