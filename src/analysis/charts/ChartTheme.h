#pragma once

#include <QColor>
#include <QPalette>

class QChart;

namespace tamisko {

// The colours a chart is drawn in on the screen: those of the palette, dark or light.
struct ChartColours final
{
    QColor background;
    QColor text;
    QColor axis;
    QColor grid;
    QColor leader; // lines from a pie slice to its mark

    static ChartColours of(const QPalette& palette);
};

// What printed and exported charts are drawn with, whatever the screen's palette: dark
// ink on white paper.
QPalette paperPalette();

// Background, title, axes and grid of a chart in the palette's colours; the series keep
// their own.
void applyChartColours(QChart& chart, const ChartColours& colours);

// `colour` when it stands out from the background by 3:1 (as a line or a bar must), else
// a lighter or darker shade of it that does.
QColor visibleOn(const QColor& colour, const QColor& background);

} // namespace tamisko
