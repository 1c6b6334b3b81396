#pragma once

#include "foundation/grid/GridLayout.h"

#include <QColor>

namespace qel {

// The colours and font size all grids share (settings section GRID: ODDCOL, EVCOL,
// MARKCOL, FONTSIZE), as Windows colour values ($00BBGGRR). 0 means "not set yet".
struct GridColors {
    static constexpr WinColor DefaultOdd = 0xE0EBE4;
    static constexpr WinColor DefaultEven = 0xFFFFFF;
    static constexpr WinColor DefaultMark = 0xFF8000;
    static constexpr int DefaultFontSize = 9;

    WinColor oddColor = DefaultOdd;
    WinColor evenColor = DefaultEven;
    WinColor markColor = DefaultMark;
    int fontSize = DefaultFontSize;

    // Unset values (0) replaced by the defaults.
    GridColors completed() const;
    bool operator==(const GridColors&) const = default;
};

// The values the settings store and the settings dialog fill; frames read them when they are
// created. Unset values read back as the defaults.
GridColors sharedGridColors();
void setSharedGridColors(const GridColors& colors);

// Windows colour value ($00BBGGRR) to QColor and back; system colours (negative) have no
// fixed value and give an invalid QColor.
QColor toQColor(WinColor color);
WinColor toWinColor(const QColor& color);

// The colours of one grid cell as the frame paints it. A host sets `background` (and
// `font`) first; the frame's rule then decides what is shown.
struct CellColors {
    QColor background;  // invalid: none set (the grid's white)
    QColor font;        // invalid: the grid's text colour
};

// The text colour on a highlighted background: white, unless white is too faint on it (a
// light mark colour such as the settings' light green), then black.
QColor highlightedTextOn(const QColor& background);

// The frame's cell rule: a highlighted cell (marked row or current cell) gets the mark
// colour and white text (black on a light mark colour); otherwise a white or unset background becomes the odd or even row
// colour by the 1-based record number, and any other background a host chose stays.
CellColors applyCellRule(CellColors cell, const GridColors& colors, bool highlighted, int recordNumber);

} // namespace qel
