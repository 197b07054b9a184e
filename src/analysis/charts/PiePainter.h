#pragma once

#include "analysis/charts/ChartPoint.h"
#include "analysis/charts/ChartTheme.h"
#include "data/RegionalSettings.h"

#include <QFont>

class QPainter;
class QRectF;

namespace tamisko {

// Draws a tilted 3-D pie with a rim and a mark (label and value) beside every slice.
// Depth 30 per cent, elevation 315 degrees, no perspective, no legend.
class PiePainter final
{
public:
    // The background and the leaders to the marks take the colours given; the marks are
    // dark on light boxes, readable on any background.
    PiePainter(const ChartPoints& points, int rotation, const RegionalSettings& settings,
               const QFont& font, const ChartColours& colours);

    // Fills rect with the background, then draws the pie and its marks inside it.
    void paint(QPainter& painter, const QRectF& rect) const;

private:
    const ChartPoints& points_;
    int rotation_;
    const RegionalSettings& settings_;
    QFont font_;
    ChartColours colours_;
};

} // namespace tamisko
