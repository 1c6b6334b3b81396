#include "reports/ui/RtfRuler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace qel {

namespace {

// The scale starts this far from the ruler's edges, where the editor's text starts.
constexpr int kMargin = 6;
constexpr int kHalfMark = 5;
constexpr int kTick = 10;  // pixels between ticks; a long tick every 10th

} // namespace

RtfRuler::RtfRuler(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ruler"));
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RtfRuler::sizeHint() const
{
    return {400, 26};
}

void RtfRuler::setIndents(const Indents& indents)
{
    if (m_dragging != Mark::None)
        return;  // the user's drag wins over a selection change meanwhile
    m_indents = indents;
    update();
}

int RtfRuler::markPosition(Mark mark) const
{
    if (m_dragging == mark)
        return m_dragX;
    switch (mark) {
    case Mark::FirstLine: return kMargin + qRound(m_indents.left + m_indents.firstLine);
    case Mark::Left: return kMargin + qRound(m_indents.left);
    case Mark::Right: return width() - kMargin - qRound(m_indents.right);
    case Mark::None: break;
    }
    return -1;
}

RtfRuler::Mark RtfRuler::markAt(int x, int y) const
{
    const bool lower = y >= height() / 2;
    // The left indent mark lies below the first-line mark; the right mark covers both halves.
    auto near = [x](int position) { return qAbs(x - position) <= kHalfMark + 1; };
    if (near(markPosition(Mark::Right)))
        return Mark::Right;
    if (!lower && near(markPosition(Mark::FirstLine)))
        return Mark::FirstLine;
    if (near(markPosition(Mark::Left)))
        return Mark::Left;
    if (near(markPosition(Mark::FirstLine)))
        return Mark::FirstLine;
    return Mark::None;
}

RtfRuler::Indents RtfRuler::indentsWithDrag() const
{
    Indents result = m_indents;
    const qreal position = qreal(m_dragX);
    switch (m_dragging) {
    case Mark::FirstLine:
        result.firstLine = position - kMargin - m_indents.left;
        break;
    case Mark::Left: {
        // The left mark moves the following lines; the first line stays where it was.
        const qreal firstAbsolute = m_indents.left + m_indents.firstLine;
        result.left = qMax<qreal>(0, position - kMargin);
        result.firstLine = firstAbsolute - result.left;
        break;
    }
    case Mark::Right:
        result.right = qMax<qreal>(0, width() - kMargin - position);
        break;
    case Mark::None:
        break;
    }
    // The first line never starts left of the text's edge.
    if (result.left + result.firstLine < 0)
        result.firstLine = -result.left;
    return result;
}

void RtfRuler::pressAt(int x)
{
    Mark mark = markAt(x, 0);
    if (mark == Mark::None)
        mark = markAt(x, height());
    startDrag(mark, x);
}

void RtfRuler::startDrag(Mark mark, int x)
{
    if (mark == Mark::None)
        return;
    // Where on the mark it was taken, so that it does not jump under the mouse.
    m_dragOffset = x - markPosition(mark);
    m_dragging = mark;
    m_dragX = x - m_dragOffset;
    update();
}

void RtfRuler::moveTo(int x)
{
    if (m_dragging == Mark::None)
        return;
    m_dragX = qBound(kMargin, x - m_dragOffset, qMax(kMargin, width() - kMargin));
    update();
}

void RtfRuler::releaseAt(int x)
{
    if (m_dragging == Mark::None)
        return;
    moveTo(x);
    const Indents indents = indentsWithDrag();
    m_dragging = Mark::None;
    m_indents = indents;
    update();
    emit indentsChanged(indents);
}

void RtfRuler::mousePressEvent(QMouseEvent* event)
{
    const int x = qRound(event->position().x());
    startDrag(markAt(x, qRound(event->position().y())), x);
}

void RtfRuler::mouseMoveEvent(QMouseEvent* event)
{
    moveTo(qRound(event->position().x()));
}

void RtfRuler::mouseReleaseEvent(QMouseEvent* event)
{
    releaseAt(qRound(event->position().x()));
}

void RtfRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().color(QPalette::WindowText));
    const int baseline = height() / 2;
    // The scale: a tick every 10 pixels, a long one with its number every 100 (the line
    // keeps the ruler's width less both margins).
    painter.drawLine(kMargin, baseline, width() - kMargin, baseline);
    QFont small = font();
    small.setPointSizeF(qMax(6.0, small.pointSizeF() - 2));
    painter.setFont(small);
    for (int x = 0; kMargin + x <= width() - kMargin; x += kTick) {
        const bool major = x % (kTick * 10) == 0;
        painter.drawLine(kMargin + x, baseline - (major ? 5 : 2), kMargin + x, baseline);
        if (major && x > 0)
            painter.drawText(kMargin + x + 2, baseline - 3, QString::number(x / (kTick * 10)));
    }
    painter.setBrush(palette().color(QPalette::Button));
    auto triangle = [&](int x, bool pointingDown) {
        QPolygon shape;
        if (pointingDown)
            shape << QPoint(x - kHalfMark, 1) << QPoint(x + kHalfMark, 1) << QPoint(x, baseline);
        else
            shape << QPoint(x - kHalfMark, height() - 2) << QPoint(x + kHalfMark, height() - 2) << QPoint(x, baseline);
        painter.drawPolygon(shape);
    };
    triangle(markPosition(Mark::FirstLine), true);
    triangle(markPosition(Mark::Left), false);
    triangle(markPosition(Mark::Right), false);
}

} // namespace qel
