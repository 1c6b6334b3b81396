/*
 * Shows the rows of a select in a grid frame so the user can mark rows and take them with
 * "Auswählen", and hands back the values of the field list for each marked row. The constructor
 * builds a hand-placed top panel and the grid, wires the buttons, the grid's double click and,
 * through an event filter, its Enter key to the same choose path. On each showing, showEvent calls
 * FormActivate once, which marks the pre-selected rows. btChooseClick posts a pending edit,
 * collects into m_auswahl, drops all changes, closes the data and accepts. done clears the result
 * on any close but OK and resets the flags for the next showing.
 */
#include "foundation/pickers/ui/TfrmSelect_Form_IB.h"

#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/pickers/Chooser.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/util/StringUtils.h"

#include <QAction>
#include <QKeyEvent>
#include <QCheckBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace qel {

namespace {

// The buttons sit side by side around the middle, 10 pixels from it; the check box at the left.
class TopPanel : public QWidget {
public:
    // The created widgets are handed back through the reference parameters so the dialog keeps its
    // own pointers. Both buttons get one width, the wider size hint plus 20; for hints of 80 and
    // 70 each becomes 100 wide.
    TopPanel(QWidget* parent, QPushButton*& cancel, QPushButton*& choose, QCheckBox*& readOnly) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pnTop"));
        cancel = m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
        cancel->setObjectName(QStringLiteral("btCancel"));
        cancel->setToolTip(QStringLiteral("Schließen ohne Auswahl"));
        cancel->setAutoDefault(false);
        choose = m_choose = new QPushButton(QStringLiteral("Auswählen"), this);
        choose->setObjectName(QStringLiteral("btChoose"));
        choose->setToolTip(QStringLiteral("Auswählen"));
        // As default button, "Auswählen" takes Enter pressed in the dialog outside the grid. With
        // auto-default off, "Abbrechen" does not become the default when it has focus.
        choose->setDefault(true);
        readOnly = m_readOnly = new QCheckBox(QStringLiteral("Schreibschutz"), this);
        readOnly->setObjectName(QStringLiteral("cbSchreibschutz"));
        const int width = std::max(m_cancel->sizeHint().width(), m_choose->sizeHint().width()) + 20;
        m_cancel->resize(width, m_cancel->sizeHint().height());
        m_choose->resize(width, m_choose->sizeHint().height());
        m_readOnly->resize(m_readOnly->sizeHint());
        setMinimumHeight(m_choose->height() + 12);
        // This leaves room for both buttons, twice the check box and 40 pixels of gaps: with
        // buttons 100 wide and a check box 90 wide, the minimum is 200 + 180 + 40 = 420.
        setMinimumWidth(2 * width + m_readOnly->width() * 2 + 40);
    }

protected:
    // There is no layout in the panel, so the children are placed again on every resize. Example:
    // a panel 420 by 40 with buttons 100 by 28 gives top 6, "Abbrechen" at x 100 and "Auswählen"
    // at x 220.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int middle = width() / 2;
        const int top = (height() - m_choose->height()) / 2;
        m_cancel->move(middle - 10 - m_cancel->width(), top);
        m_choose->move(middle + 10, top);
        m_readOnly->move(8, (height() - m_readOnly->height()) / 2);
    }

private:
    QPushButton* m_cancel;
    QPushButton* m_choose;
    QCheckBox* m_readOnly;
};

// Navigator actions by name. The editing ones are shown only while "Schreibschutz" is off; the
// insert and delete ones are hidden once in the constructor and never shown again.
const char* const EditingButtons[] = {"edit", "post", "cancel", "refresh"};
const char* const NeverButtons[] = {"insert", "delete"};

} // namespace

TfrmSelect_Form_IB::TfrmSelect_Form_IB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelect_Form_IB"));
    setWindowTitle(QStringLiteral("Bitte auswählen"));
    resize(640, 420);
    // The panel fills m_btCancel, m_btChoose and m_cbSchreibschutz, so it must be built before the
    // connect calls below use them.
    auto* top = new TopPanel(this, m_btCancel, m_btChoose, m_cbSchreibschutz);
    m_frTab = new TfrTabG(this);
    m_frTab->setObjectName(QStringLiteral("frTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    // Stretch 1 gives the grid all the height left over after the panel.
    layout->addWidget(m_frTab, 1);

    connect(m_btChoose, &QPushButton::clicked, this, &TfrmSelect_Form_IB::btChooseClick);
    connect(m_btCancel, &QPushButton::clicked, this, &TfrmSelect_Form_IB::btCancelClick);
    connect(m_cbSchreibschutz, &QCheckBox::toggled, this, &TfrmSelect_Form_IB::SchreibschutzClick);
    connect(m_frTab->Grid(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });
    // With the filter on the grid, Enter reaches eventFilter before the grid itself handles the
    // key.
    m_frTab->Grid()->installEventFilter(this);
    for (const char* name : NeverButtons)
        if (QAction* a = m_frTab->navigatorAction(QString::fromLatin1(name)))
            a->setVisible(false);
    // The dialog opens write-protected. The explicit call applies the read-only state directly; if
    // toggled has already run it, the second run sets the same values.
    m_cbSchreibschutz->setChecked(true);
    SchreibschutzClick(true);
}

TfrmSelect_Form_IB::~TfrmSelect_Form_IB() = default;

void TfrmSelect_Form_IB::setFeldList(const QString& feldList)
{
    // Empty parts are dropped: "ID;;NAME;" gives the two fields ID and NAME.
    m_feldList = feldList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void TfrmSelect_Form_IB::SchreibschutzClick(bool ticked)
{
    // Ticked hides the editing actions and makes both the record set and the model read-only;
    // unticked reverses all three.
    for (const char* name : EditingButtons)
        if (QAction* a = m_frTab->navigatorAction(QString::fromLatin1(name)))
            a->setVisible(!ticked);
    // The select has no base table: whatever is changed here stays in memory.
    m_frTab->CD().setReadOnly(ticked);
    m_frTab->model()->setEditable(!ticked);
}

void TfrmSelect_Form_IB::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmSelect_Form_IB::FormActivate()
{
    // The guard keeps a second showEvent in the same showing from marking the rows again. done
    // resets it, so the next showing applies the pre-selection once more.
    if (m_activated)
        return;
    m_activated = true;
    m_closed = false;
    applyPreSelection();
}

void TfrmSelect_Form_IB::applyPreSelection()
{
    RecordSet& set = m_frTab->CD();
    // With no pre-selection, or with the data not open, the existing marks are left untouched.
    if (pre_selection.isEmpty() || !set.isOpen())
        return;
    const QStringList values = splitPreSelection(pre_selection);
    const int field = set.fieldIndex(id_feld);
    // Marks are cleared before the id field is checked, so an id_feld the select lacks leaves no
    // row marked. A row is marked when its id value, with trailing blanks removed, equals one of
    // the values.
    set.clearMarks();
    if (field >= 0) {
        for (int row = 0; row < set.rowCount(); ++row)
            if (values.contains(TrimBlanksRight(set.value(row, field).toString())))
                set.setMarked(set.idAt(row), true);
    }
    set.first();
}

void TfrmSelect_Form_IB::collect()
{
    RecordSet& set = m_frTab->CD();
    // Field indexes are looked up once; a missing field keeps index -1 and gives an empty Value in
    // every row.
    std::vector<int> fields;
    for (const QString& name : m_feldList)
        fields.push_back(set.fieldIndex(name));
    // One VarArray per mark, in the order marks() yields them, with the values in field-list
    // order. For the field list "ID;NAME" and two marks, m_auswahl receives two rows of two
    // values. m_auswahlzeile is only a working buffer and is left empty.
    for (RecordSet::RowId id : set.marks()) {
        m_auswahlzeile.clear();
        for (int field : fields)
            m_auswahlzeile.push_back(field >= 0 ? set.valueOf(id, field) : Value());
        m_auswahl.push_back(m_auswahlzeile);
    }
    m_auswahlzeile.clear();
}

void TfrmSelect_Form_IB::btChooseClick()
{
    RecordSet& set = m_frTab->CD();
    // Clearing first keeps repeated presses from adding up. With nothing marked the dialog stays
    // open and auswahl stays empty.
    m_auswahl.clear();
    if (!set.isOpen() || set.markCount() == 0) {
        prompter().error(QStringLiteral("Nichts ausgewählt!"));
        return;
    }
    try {
        // Posting writes an open cell edit into memory so that collect sees it. If posting throws,
        // the edit is cancelled and the rows keep their earlier values.
        set.post();
    } catch (const std::exception&) {
        set.cancel();  // an unfinished in-memory change is simply dropped
    }
    collect();
    // Changes made with "Schreibschutz" off are dropped, never written.
    set.cancelUpdates();
    set.setReadOnly(true);
    // Once the data is closed, isOpen is false, so a later chooseRow or Enter does nothing.
    m_frTab->CloseDataset();
    accept();
}

void TfrmSelect_Form_IB::chooseRow(int row)
{
    RecordSet& set = m_frTab->CD();
    // An id of 0 counts as no row, and data that is not open is treated the same way.
    const RecordSet::RowId id = set.isOpen() ? set.idAt(row) : 0;
    if (id == 0)
        return;
    // A single-row picker takes the first mark: the row chosen is then the only one.
    if (!multiselect)
        set.clearMarks();
    set.setMarked(id, true);
    btChooseClick();
}

bool TfrmSelect_Form_IB::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a row chooses it when nothing is marked (otherwise the marked rows, as the
    // button does). A cell editor takes its own Enter before the grid sees it.
    if (watched == m_frTab->Grid() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad Enter count.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const QModelIndex current = m_frTab->Grid()->currentIndex();
            // With rows marked, Enter chooses the marks whatever the current row is. Returning
            // true consumes the key so the grid does not move on to the next row.
            if (m_frTab->CD().markCount() == 0 && current.isValid())
                chooseRow(current.row());
            else
                btChooseClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSelect_Form_IB::btCancelClick()
{
    reject();
}

void TfrmSelect_Form_IB::done(int result)
{
    // accept, reject and the close box all end here. Any result other than OK leaves auswahl
    // empty, and the reset flags let the next showing activate again.
    if (result != QDialog::Accepted)
        m_auswahl.clear();
    m_closed = true;
    m_activated = false;
    QDialog::done(result);
}

} // namespace qel
