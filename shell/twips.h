/*
 * Converts between twips and pixels in integers, with separate horizontal and vertical
 * resolutions. Adding 720, half the divisor, rounds to the nearest pixel.
 */
#pragma once

#include <QWidget>

namespace quelmar::shell {

// Twips (1/1440 inch) at the real logical resolution of the widget's screen.
inline int TwipsToPxX(const QWidget* w, int twips) { return (twips * w->logicalDpiX() + 720) / 1440; }
inline int TwipsToPxY(const QWidget* w, int twips) { return (twips * w->logicalDpiY() + 720) / 1440; }
// The fraction is dropped here: 1 pixel at 100 dpi gives 14 twips, not 14.4.
inline int PxToTwipsX(const QWidget* w, int px) { return px * 1440 / w->logicalDpiX(); }
inline int PxToTwipsY(const QWidget* w, int px) { return px * 1440 / w->logicalDpiY(); }
inline QRect TwipsRect(const QWidget* w, int left, int top, int width, int height)
{
    return QRect(TwipsToPxX(w, left), TwipsToPxY(w, top), TwipsToPxX(w, width), TwipsToPxY(w, height));
}

} // namespace quelmar::shell
