// A meter class entered in the catalog window ("Zähler-Eichklassen") as a user would: its key
// is drawn, its kind is water or electricity only, and the calibration dialog of a meter of
// that kind offers its period.

#include "PlotsTestSupport.h"

#include "members_plots/Meters.h"
#include "members_plots/ui/TfEichfristDlg.h"

#include "foundation/catalogs/CatalogPages.h"
#include "foundation/catalogs/ui/TfStammdaten.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/TfrTabG.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>

namespace qel {
namespace {

class MeterClasses : public test::PlotsTest {
protected:
    MeterClasses()
    {
        state.CurrentUser = QStringLiteral("TESTER");
        dm.IB().attach(db().params());
    }
    ~MeterClasses() override
    {
        window.reset();
        dm.IB().detach();
    }
    void openClasses()
    {
        window = std::make_unique<TfStammdaten>(dm, nullptr);
        for (int i = 0; i < int(catalogPages().size()); ++i) {
            if (catalogPages()[size_t(i)].table == QLatin1String("T_ZAEHLER_KLASSE")) {
                ASSERT_TRUE(window->selectTab(i));
            }
        }
    }
    // Types into a cell of the current row as the grid's editor does.
    bool type(const char* field, const char* text)
    {
        TfrTabG& frame = *window->frStammDaten();
        GridTableModel* model = frame.model();
        const int column = model->columnOf(QString::fromLatin1(field));
        EXPECT_GE(column, 0) << field;
        return model->setData(model->index(frame.CD().currentRow(), column), QString::fromUtf8(text), Qt::EditRole);
    }

    AppState state;
    TDM dm{state};
    std::unique_ptr<TfStammdaten> window;
};

TEST_F(MeterClasses, ANewClassGetsItsKeyAndIsOfferedForItsKind)
{
    openClasses();
    TfrTabG& frame = *window->frStammDaten();
    RecordSet& set = frame.CD();
    const int shipped = set.rowCount();
    frame.navigatorAction("insert")->trigger();
    ASSERT_TRUE(set.isEditing());
    const qint64 key = set.value("ID").toInt64();
    EXPECT_GT(key, 4) << "drawn past the shipped classes";

    // The kind is W or E: another letter is refused, a small one is taken as the capital.
    EXPECT_FALSE(type("TYP", "X"));
    EXPECT_TRUE(type("TYP", "w"));
    EXPECT_EQ(set.value("TYP").toString(), "W");
    EXPECT_TRUE(type("EICHFRIST", "12"));
    EXPECT_TRUE(type("KLASSE", "Gartenwasserzähler"));
    set.post();
    ASSERT_TRUE(frame.ApplyPendingUpdates());
    EXPECT_EQ(set.rowCount(), shipped + 1);

    // A second one draws the next key.
    frame.navigatorAction("insert")->trigger();
    EXPECT_GT(set.value("ID").toInt64(), key);
    set.cancel();
    window.reset();

    EXPECT_EQ(count("select count(*) as ANZ from T_ZAEHLER_KLASSE where ID = ? and TYP = 'W' and EICHFRIST = 12",
                    {key}),
              1);
    TfEichfristDlg water(context, u'W', 2015);
    EXPECT_GE(water.periodBox()->findText("12"), 0);
    TfEichfristDlg power(context, u'E', 2015);
    EXPECT_LT(power.periodBox()->findText("12"), 0);
    EXPECT_EQ(CalibrationPeriods(db(), u'W'), (QList<int>{5, 6, 12}));
}

TEST_F(MeterClasses, AClassWrittenWithoutKeyGetsOneThatIsFree)
{
    // The shipped classes hold keys 1 to 4; a class written by a tool without a key gets the next free one.
    ExecuteIBSQL(db(), "insert into T_ZAEHLER_KLASSE (EICHFRIST, TYP, KLASSE) values (7, 'E', 'Zwischenzähler')");
    ExecuteIBSQL(db(), "insert into T_ZAEHLER_KLASSE (EICHFRIST, TYP, KLASSE) values (9, 'E', 'Wandlerzähler')");
    EXPECT_EQ(count("select count(distinct ID) as ANZ from T_ZAEHLER_KLASSE where ID > 4"), 2);
    EXPECT_ANY_THROW(ExecuteIBSQL(db(), "insert into T_ZAEHLER_KLASSE (EICHFRIST, TYP) values (7, 'X')"));
}

} // namespace
} // namespace qel
