/*
 * Keeps the process-wide grid colours and converts Windows colour values to QColor and back.
 * applyCellRule combines a host's cell colours with those shared colours: a highlighted cell gets
 * the mark colour with readable text, any other cell gets row banding.
 */
#include "foundation/grid/GridColors.h"

#include <cmath>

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
    // Callers get the stored values with each 0 replaced by its default, so pure black (0) can
    // never be kept as a colour.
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
    // The low byte is red, the middle byte green and the third byte blue.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

WinColor toWinColor(const QColor& color)
{
    if (!color.isValid())
        return WinColorWindow;
    return WinColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

namespace {

// Relative luminance as the accessibility guidelines define it (sRGB, 0 black .. 1 white).
double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

QColor highlightedTextOn(const QColor& background)
{
    if (!background.isValid())
        return Qt::white;
    // Contrast of white on the colour; 3:1 is the least for text read at a glance.
    const double whiteContrast = 1.05 / (luminance(background) + 0.05);
    // White wins while the background's luminance is at most 0.3. The default mark colour, at
    // about 0.23, gets white text.
    return whiteContrast >= 3.0 ? QColor(Qt::white) : QColor(Qt::black);
}

CellColors applyCellRule(CellColors cell, const GridColors& colors, bool highlighted, int recordNumber)
{
    if (highlighted) {
        cell.background = toQColor(colors.markColor);
        cell.font = highlightedTextOn(cell.background);
        return cell;
    }
    // Black counts as unset just like white, so it is banded as well. An odd record number takes
    // the odd colour.
    const bool white = !cell.background.isValid() || cell.background == QColor(Qt::white)
        || cell.background == QColor(Qt::black);
    if (white)
        cell.background = toQColor(recordNumber % 2 == 1 ? colors.oddColor : colors.evenColor);
    return cell;
}

} // namespace qel
