#pragma once

#include <QtGlobal>

namespace qel::richtext {

// Rich texts measure indents in twips (1/1440 inch), the text document in pixels at
// 96 per inch: 15 twips to the pixel.
inline constexpr int kTwipsPerPixel = 15;

inline qreal pixelsOfTwips(int twips) { return qreal(twips) / kTwipsPerPixel; }
inline int twipsOfPixels(qreal pixels) { return qRound(pixels * kTwipsPerPixel); }

} // namespace qel::richtext
