#pragma once

#include <QFont>
#include <QString>

class QCategoryAxis;

namespace tamisko {

struct RegionalSettings;

// The font at its on-screen pixel size, so that text keeps its size relative to the
// picture on any device; a point size would grow with a printer's resolution.
QFont pictureFont(const QFont& font);

// A chart mark: "#,##0.##" with the regional separators.
QString groupedNumberText(double value, const RegionalSettings& settings);

// Round ticks over a range of values: min and max are multiples of step.
struct ValueScale final
{
    double min = 0;
    double max = 1;
    double step = 1;
};

// About `ticks` steps of 1, 2, 2.5 or 5 times a power of ten that cover low to high.
ValueScale niceScale(double low, double high, int ticks);

// Makes the axis show the scale with a mark at every step, in the regional number
// format ("1.250.000"), where a QValueAxis would print "1250000".
void labelValueAxis(QCategoryAxis& axis, const ValueScale& scale, const RegionalSettings& settings);

} // namespace tamisko
