#include "analysis/charts/ChartTheme.h"

#include "platform/Contrast.h"

#include <QAbstractAxis>
#include <QBrush>
#include <QChart>
#include <QPen>

namespace tamisko {
namespace {

// A colour `share` of the way from `from` to `to`.
QColor between(const QColor& from, const QColor& to, double share)
{
    const auto mix = [share](double a, double b) {
        return a + (b - a) * share;
    };
    return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                            static_cast<float>(mix(from.greenF(), to.greenF())),
                            static_cast<float>(mix(from.blueF(), to.blueF())));
}

} // namespace

ChartColours ChartColours::of(const QPalette& palette)
{
    const QColor background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    return {background, text, between(background, text, 0.6), between(background, text, 0.15),
            between(background, text, 0.6)};
}

QPalette paperPalette()
{
    QPalette paper(Qt::white, Qt::white);
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    paper.setColor(QPalette::WindowText, Qt::black);
    return paper;
}

void applyChartColours(QChart& chart, const ChartColours& colours)
{
    chart.setBackgroundBrush(colours.background);
    chart.setBackgroundPen(Qt::NoPen);
    chart.setPlotAreaBackgroundVisible(false);
    chart.setTitleBrush(colours.text);
    for (QAbstractAxis* axis : chart.axes()) {
        axis->setLabelsBrush(colours.text);
        axis->setLabelsColor(colours.text);
        axis->setTitleBrush(colours.text);
        axis->setLinePenColor(colours.axis);
        axis->setGridLineColor(colours.grid);
        axis->setMinorGridLineColor(colours.grid);
    }
}

QColor visibleOn(const QColor& colour, const QColor& background)
{
    if (contrast::ratio(colour, background) >= contrast::kGraphics)
        return colour;
    const bool darkBackground = contrast::relativeLuminance(background) < 0.18;
    QColor shade = colour;
    for (int step = 0; step < 8 && contrast::ratio(shade, background) < contrast::kGraphics; ++step)
        shade = darkBackground ? shade.lighter(130) : shade.darker(130);
    return contrast::readableOn(background, {shade}, contrast::kGraphics);
}

} // namespace tamisko
