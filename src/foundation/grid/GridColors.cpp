#include "foundation/grid/GridColors.h"

namespace qel {

namespace {
GridColors g_shared;
}

GridColors GridColors::completed() const
{
    GridColors c = *this;
    if (c.oddColor == 0)
        c.oddColor = DefaultOdd;
    if (c.evenColor == 0)
        c.evenColor = DefaultEven;
    if (c.markColor == 0)
        c.markColor = DefaultMark;
    if (c.fontSize <= 0)
        c.fontSize = DefaultFontSize;
    return c;
}

GridColors sharedGridColors()
{
    return g_shared.completed();
}

void setSharedGridColors(const GridColors& colors)
{
    g_shared = colors;
}

QColor toQColor(WinColor color)
{
    if (color < 0)
        return {};
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

WinColor toWinColor(const QColor& color)
{
    if (!color.isValid())
        return WinColorWindow;
    return WinColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

CellColors applyCellRule(CellColors cell, const GridColors& colors, bool highlighted, int recordNumber)
{
    if (highlighted) {
        cell.background = toQColor(colors.markColor);
        cell.font = Qt::white;
        return cell;
    }
    const bool white = !cell.background.isValid() || cell.background == QColor(Qt::white)
        || cell.background == QColor(Qt::black);
    if (white)
        cell.background = toQColor(recordNumber % 2 == 1 ? colors.oddColor : colors.evenColor);
    return cell;
}

} // namespace qel
