/*
 * Implements a header with a filter bar and a table view whose leftmost visible columns can stay
 * fixed. FilterHeader keeps one line edit per logical section in a strip below the titles and
 * moves them whenever sections resize, move or the header's geometry changes; a follower header
 * mirrors its count, texts and colour and reports typed text back to it. GridView turns Ctrl and
 * Shift clicks and row-number clicks into mark signals. A positive frozen count creates a
 * FrozenColumnsView laid over the grid's left edge, sharing model and selection model; syncFrozen
 * copies order, hidden state, widths and delegates into it, with m_syncing blocking re-entry from
 * the signals those copies raise, and placeFrozen sizes and positions it. Edits of frozen cells
 * open in the overlay, and focus returns to the grid after clicks and after its editor closes.
 */
#include "foundation/grid/ui/GridView.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace qel {

// The frozen columns of a GridView: the same model, selection and delegates, only those
// columns shown. It takes no keyboard focus: the grid below moves through all columns, and
// what is typed into a frozen cell is edited here, where it can be seen.
class FrozenColumnsView : public QTableView {
public:
    // The header is created with the overlay as its Qt parent, so the overlay owns it; it is a
    // FilterHeader so the frozen columns show their filter edits too.
    explicit FrozenColumnsView(GridView* grid) : QTableView(grid), m_grid(grid), m_header(new FilterHeader(this))
    {
        // Columns are moved only in the grid's header; syncFrozen then copies the order here.
        m_header->setSectionsMovable(false);
        setHorizontalHeader(m_header);
        setObjectName(QStringLiteral("FrozenColumns"));
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setWordWrap(false);
        setTabKeyNavigation(false);
        verticalHeader()->hide();
    }

    FilterHeader* filterHeader() const { return m_header; }
    bool openEditor(const QModelIndex& index, EditTrigger trigger, QEvent* event)
    {
        return QTableView::edit(index, trigger, event);
    }
    // As leaving the cell would: the text goes to the model, the editor closes.
    void commitOpenEditor()
    {
        // The selection model is shared, so currentIndex() is the grid's current cell; only an
        // editor open on that cell in this view is committed.
        if (QWidget* editor = state() == EditingState ? indexWidget(currentIndex()) : nullptr) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The mark click is reported with this view's index, the base press then moves the shared
        // current cell and selection, and focus goes back to the grid so the keyboard keeps
        // working across all columns.
        m_grid->reportMarkClick(indexAt(event->position().toPoint()), event);
        QTableView::mousePressEvent(event);
        m_grid->setFocus(Qt::MouseFocusReason);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Tab out of a frozen cell goes on in the grid, across into the scrolling columns.
        const bool onward = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
        // A Next or Previous hint is replaced with NoHint, so this view does not move on within
        // its few columns itself.
        QTableView::closeEditor(editor, onward ? QAbstractItemDelegate::NoHint : hint);
        m_grid->setFocus();
        if (!onward)
            return;
        // The grid's own moveCursor picks the next cell across all columns, so Tab from the last
        // frozen column lands on the first scrolling one and the grid opens its editor there.
        const QModelIndex next = m_grid->moveCursor(
            hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
        if (next.isValid()) {
            m_grid->setCurrentIndex(next);
            m_grid->edit(next);
        }
    }

private:
    GridView* m_grid;
    FilterHeader* m_header;
};

FilterHeader::FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Titles stay clickable for the grid's click handling, and sections may be dragged to reorder
    // columns.
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // Each of these changes can shift a section, so the filter edits are laid out again after
    // every one.
    connect(this, &QHeaderView::sectionResized, this, &FilterHeader::adjustPositions);
    connect(this, &QHeaderView::sectionMoved, this, &FilterHeader::adjustPositions);
    connect(this, &QHeaderView::geometriesChanged, this, &FilterHeader::adjustPositions);
}

void FilterHeader::setFilterCount(int count)
{
    // Hidden now: the deletion waits for the event loop that is running, and below a modal
    // window that is not this one's (the old edits would cover the column titles till then).
    for (QLineEdit* e : m_editors) {
        e->hide();
        e->deleteLater();
    }
    m_editors.clear();
    for (int i = 0; i < count; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(QStringLiteral("Filter"));
        edit->setClearButtonEnabled(false);
        if (m_color.isValid())
            edit->setStyleSheet(QStringLiteral("background-color: %1").arg(m_color.name()));
        edit->show();
        // Edit i follows logical section i, so a moved column takes its filter along. textEdited
        // fires only for typing, not for setText, so texts set from code report nothing.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (m_follower)
                m_follower->setFilterText(i, text);
            emit filterChanged(i, text);
        });
        m_editors.push_back(edit);
    }
    // Reserves the bottom margin for the new edits and places them at once.
    updateGeometries();
    // The follower is rebuilt with the same count, which also drops its texts.
    if (m_follower)
        m_follower->setFilterCount(count);
}

void FilterHeader::setFollower(FilterHeader* follower)
{
    m_follower = follower;
    // The follower's emit reaches here; setText on this header's edit does not raise textEdited,
    // so the change goes out once and does not bounce back.
    connect(follower, &FilterHeader::filterChanged, this, [this](int column, const QString& text) {
        if (column < 0 || column >= filterCount())
            return;
        m_editors[size_t(column)]->setText(text);
        emit filterChanged(column, text);
    });
    // Brings the new follower up to this header's count, texts and colour straight away.
    follower->setFilterCount(filterCount());
    for (int i = 0; i < filterCount(); ++i)
        follower->setFilterText(i, filterText(i));
    if (m_color.isValid())
        follower->setFilterColor(m_color);
}

QString FilterHeader::filterText(int column) const
{
    // A column out of range reads as an empty string.
    return column >= 0 && column < filterCount() ? m_editors[size_t(column)]->text() : QString();
}

void FilterHeader::setFilterText(int column, const QString& text)
{
    // The same text again leaves the cursor where the user is typing.
    if (column >= 0 && column < filterCount() && m_editors[size_t(column)]->text() != text)
        m_editors[size_t(column)]->setText(text);
    if (m_follower)
        m_follower->setFilterText(column, text);
}

void FilterHeader::setFilterColor(const QColor& color)
{
    m_color = color;
    for (QLineEdit* e : m_editors)
        e->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
    if (m_follower)
        m_follower->setFilterColor(color);
}

int FilterHeader::editorHeight() const
{
    // The height comes from the first edit's size hint; with no edits it is 0 and the header looks
    // like a plain one.
    return m_editors.empty() ? 0 : m_editors.front()->sizeHint().height();
}

QSize FilterHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The title part is at least 24 pixels high: a base hint of 20 gives 24 plus the edit height,
    // a base of 30 gives 30 plus it.
    s.setHeight(std::max(s.height(), 24) + editorHeight());
    return s;
}

void FilterHeader::updateGeometries()
{
    // The bottom viewport margin keeps the titles out of the edit strip.
    setViewportMargins(0, 0, 0, editorHeight());
    QHeaderView::updateGeometries();
    adjustPositions();
}

void FilterHeader::adjustPositions()
{
    const int h = editorHeight();
    // The edits fill the strip at the bottom of the header, each as wide as its section and at
    // that section's on-screen position.
    const int top = height() - h;
    for (int i = 0; i < filterCount(); ++i) {
        QLineEdit* e = m_editors[size_t(i)];
        e->setGeometry(sectionViewportPosition(i), top, sectionSize(i), h);
        // A hidden section hides its edit too.
        e->setVisible(!isSectionHidden(i));
    }
}

GridView::GridView(QWidget* parent) : QTableView(parent), m_header(new FilterHeader(this))
{
    setHorizontalHeader(m_header);
    // One cell at a time is selected; rows are marked through the mark signals, not through the
    // selection.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click opens a list's form; editing in place starts on F2 or a typed character.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabKeyNavigation(true);
    setWordWrap(false);
    // Rows are 21 pixels high by default; the frozen view copies this height when it is created.
    verticalHeader()->setDefaultSectionSize(17 + 4);
    verticalHeader()->setMinimumWidth(23);
    verticalHeader()->setSectionsClickable(true);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_header, &FilterHeader::adjustPositions);
    // A click on a row number asks for that row's mark to be toggled.
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &GridView::markToggleRequested);
}

GridView::~GridView() = default;

void GridView::reportMarkClick(const QModelIndex& index, QMouseEvent* event)
{
    // Only a left click on a cell counts; a plain click emits nothing and just moves the current
    // cell.
    if (index.isValid() && event->button() == Qt::LeftButton) {
        if (event->modifiers() & Qt::ControlModifier) {
            emit markToggleRequested(index.row());
        } else if (event->modifiers() & Qt::ShiftModifier) {
            emit markRangeRequested(index.row());
        }
    }
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    reportMarkClick(indexAt(event->position().toPoint()), event);
    QTableView::mousePressEvent(event);
}

// --- Frozen columns ---------------------------------------------------------------------------------

void GridView::setModel(QAbstractItemModel* model)
{
    // The base call runs first, so selectionModel() below is already the one created for the new
    // model.
    QTableView::setModel(model);
    if (!model)
        return;
    // UniqueConnection keeps a repeated setModel with the same model from connecting twice; a
    // reset of the model resyncs the frozen columns.
    connect(model, &QAbstractItemModel::modelReset, this, &GridView::syncFrozen, Qt::UniqueConnection);
    // An existing overlay takes the same model and the grid's new selection model, so both views
    // keep sharing one current cell.
    if (m_frozen) {
        m_frozen->setModel(model);
        m_frozen->setSelectionModel(selectionModel());
        syncFrozen();
    }
}

void GridView::setFrozenColumnCount(int count)
{
    // A negative count is treated as 0.
    m_frozenCount = std::max(count, 0);
    // The overlay is created once, on the first positive count; later counts, 0 included, only
    // resync it, and syncFrozen hides it for 0.
    if (!m_frozen && m_frozenCount > 0) {
        m_frozen = new FrozenColumnsView(this);
        m_header->setFollower(m_frozen->filterHeader());
        m_frozen->setModel(model());
        m_frozen->setSelectionModel(selectionModel());
        m_frozen->setContextMenuPolicy(Qt::ActionsContextMenu);
        // The grid's context actions are copied as they are now; actions added to the grid later
        // do not reach the overlay.
        m_frozen->addActions(actions());
        QHeaderView* rows = verticalHeader();
        m_frozen->verticalHeader()->setDefaultSectionSize(rows->defaultSectionSize());
        // Row heights go one way only: a row resized in the grid is resized in the overlay.
        connect(rows, &QHeaderView::sectionResized, this, [this](int row, int, int size) {
            m_frozen->setRowHeight(row, size);
        });
        // Both scroll bars drive each other; setValue with the value already set emits nothing, so
        // the pair comes to rest.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(m_header, &QHeaderView::sectionResized, this, &GridView::syncFrozen);
        connect(m_header, &QHeaderView::sectionMoved, this, &GridView::syncFrozen);
        connect(m_header, &QHeaderView::sectionCountChanged, this, &GridView::syncFrozen);
        // Widths changed and titles clicked in the frozen part are the grid's.
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            // m_syncing keeps the widths syncFrozen sets from echoing back, and a size of 0 is
            // ignored so a column collapsed in the overlay does not shrink in the grid.
            if (!m_syncing && size > 0)
                m_header->resizeSection(column, size);
        });
        // A title clicked in the overlay comes out as the grid header's own click.
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, m_header, &QHeaderView::sectionClicked);
        connect(m_frozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
        // The grid's viewport is put below the overlay, so the overlay paints over the scrolling
        // cells.
        viewport()->stackUnder(m_frozen);
    }
    syncFrozen();
}

QList<int> GridView::frozenColumns() const
{
    // Visible columns are taken in display order and all but the last may be frozen: with 5
    // visible and a count of 10, 4 are frozen; with only 1 visible, none.
    QList<int> visible;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            visible << logical;
    }
    // The last visible column always scrolls: frozen columns are there to keep it in sight.
    return visible.mid(0, std::min<qsizetype>(m_frozenCount, std::max<qsizetype>(visible.size() - 1, 0)));
}

QTableView* GridView::frozenView() const
{
    return m_frozen;
}

bool GridView::isColumnFrozen(int column) const
{
    // False while the overlay is hidden, even when the frozen count is above 0.
    return m_frozen && m_frozen->isVisible() && frozenColumns().contains(column);
}

int GridView::frozenWidth() const
{
    int width = 0;
    for (int column : frozenColumns())
        width += columnWidth(column);
    return width;
}

void GridView::syncFrozen()
{
    // The moves and resizes below raise header signals connected back to this slot; m_syncing
    // makes those calls return at once.
    if (!m_frozen || m_syncing)
        return;
    if (m_frozenCount == 0) {
        m_frozen->hide();
        return;
    }
    const QList<int> frozen = frozenColumns();
    QHeaderView* own = horizontalHeader();
    QHeaderView* theirs = m_frozen->horizontalHeader();
    m_syncing = true;
    // Order, hidden state and widths are copied only while both headers have the same number of
    // sections; delegates, triggers and visibility are still copied otherwise.
    if (theirs->count() == own->count()) {
        for (int visual = 0; visual < own->count(); ++visual) {
            // Going left to right, each logical column is moved to the grid's visual position;
            // positions already set are not disturbed by later moves, which only shift sections to
            // their right.
            const int from = theirs->visualIndex(own->logicalIndex(visual));
            if (from != visual)
                theirs->moveSection(from, visual);
        }
        for (int column = 0; column < own->count(); ++column) {
            const bool shown = frozen.contains(column);
            theirs->setSectionHidden(column, !shown);
            if (shown) {
                theirs->resizeSection(column, own->sectionSize(column));
                // Frozen cells are drawn and edited by the same delegate the grid uses for that
                // column.
                m_frozen->setItemDelegateForColumn(column, itemDelegateForColumn(column));
            }
        }
    }
    if (m_frozen->itemDelegate() != itemDelegate())
        m_frozen->setItemDelegate(itemDelegate());
    m_frozen->setEditTriggers(editTriggers());
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setSelectionMode(selectionMode());
    // The overlay shows only while some column is frozen: with a count of 2 and a single visible
    // column nothing is frozen, so it hides.
    m_frozen->setVisible(!frozen.isEmpty());
    m_syncing = false;
    placeFrozen();
}

void GridView::placeFrozen()
{
    if (!m_frozen || !m_frozen->isVisible())
        return;
    // The overlay's title row is as high as the grid's, so titles and filter edits line up across
    // the seam.
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // It starts right of the row numbers inside the frame, is as wide as the frozen columns, and
    // covers the titles and the viewport.
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth(),
                          viewport()->height() + horizontalHeader()->height());
    // The overlay's rows are put at the grid's scroll position after every move or resize.
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeFrozen();
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    placeFrozen();
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Without a visible overlay this is the plain table behaviour.
    if (!index.isValid() || !m_frozen || !m_frozen->isVisible()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    if (isColumnFrozen(index.column())) {
        bar->setValue(before);  // a frozen cell is always in sight; only the rows scroll
        return;
    }
    // A scrolling cell is never left under the frozen part.
    const int hidden = frozenWidth() - visualRect(index).left();
    // A scrolling cell partly under the overlay is scrolled right: with frozen width 150 and the
    // cell's left edge at 90, the bar goes back 60 so the cell starts at 150.
    if (hidden > 0)
        bar->setValue(bar->value() - hidden);
}

void GridView::commitOpenEditor()
{
    // The overlay's editor is committed first, then one open in the grid itself.
    if (m_frozen)
        m_frozen->commitOpenEditor();
    if (QWidget* editor = state() == EditingState ? indexWidget(currentIndex()) : nullptr) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A frozen cell is edited in the overlay, since the grid's own editor would lie underneath it.
    if (index.isValid() && isColumnFrozen(index.column()))
        return m_frozen->openEditor(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

} // namespace qel
