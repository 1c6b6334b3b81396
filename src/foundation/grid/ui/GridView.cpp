#include "foundation/grid/ui/GridView.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace qel {

FilterHeader::FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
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
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) { emit filterChanged(i, text); });
        m_editors.push_back(edit);
    }
    updateGeometries();
}

QString FilterHeader::filterText(int column) const
{
    return column >= 0 && column < filterCount() ? m_editors[size_t(column)]->text() : QString();
}

void FilterHeader::setFilterText(int column, const QString& text)
{
    if (column >= 0 && column < filterCount())
        m_editors[size_t(column)]->setText(text);
}

void FilterHeader::setFilterColor(const QColor& color)
{
    m_color = color;
    for (QLineEdit* e : m_editors)
        e->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

int FilterHeader::editorHeight() const
{
    return m_editors.empty() ? 0 : m_editors.front()->sizeHint().height();
}

QSize FilterHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(std::max(s.height(), 24) + editorHeight());
    return s;
}

void FilterHeader::updateGeometries()
{
    setViewportMargins(0, 0, 0, editorHeight());
    QHeaderView::updateGeometries();
    adjustPositions();
}

void FilterHeader::adjustPositions()
{
    const int h = editorHeight();
    const int top = height() - h;
    for (int i = 0; i < filterCount(); ++i) {
        QLineEdit* e = m_editors[size_t(i)];
        e->setGeometry(sectionViewportPosition(i), top, sectionSize(i), h);
        e->setVisible(!isSectionHidden(i));
    }
}

GridView::GridView(QWidget* parent) : QTableView(parent), m_header(new FilterHeader(this))
{
    setHorizontalHeader(m_header);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click opens a list's form; editing in place starts on F2 or a typed character.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(17 + 4);
    verticalHeader()->setMinimumWidth(23);
    verticalHeader()->setSectionsClickable(true);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_header, &FilterHeader::adjustPositions);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &GridView::markToggleRequested);
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        if (event->modifiers() & Qt::ControlModifier) {
            emit markToggleRequested(index.row());
        } else if (event->modifiers() & Qt::ShiftModifier) {
            emit markRangeRequested(index.row());
        }
    }
    QTableView::mousePressEvent(event);
}

} // namespace qel
