#include "analysis/charts/ChartText.h"

#include "data/Cp1253.h"
#include "data/Format.h"
#include "data/RegionalSettings.h"

#include <algorithm>
#include <cmath>
#include <QCategoryAxis>
#include <QFontInfo>

namespace tamisko {

QFont pictureFont(const QFont& font)
{
    QFont pixelFont(font);
    pixelFont.setPixelSize(QFontInfo(font).pixelSize());
    return pixelFont;
}

QString groupedNumberText(double value, const RegionalSettings& settings)
{
    const std::string bytes =
        formatGrouped(value, settings.decimalSeparator, settings.thousandSeparator);
    if (const auto utf8 = cp1253::toUtf8(bytes))
        return QString::fromStdString(*utf8);
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

ValueScale niceScale(double low, double high, int ticks)
{
    if (!(high > low))
        high = low + 1;
    const double rough = (high - low) / std::max(ticks, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * magnitude;
    for (const double multiple : {1.0, 2.0, 2.5, 5.0}) {
        if (rough <= multiple * magnitude) {
            step = multiple * magnitude;
            break;
        }
    }
    step = std::max(step, 0.01); // amounts have two decimals at most
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

void labelValueAxis(QCategoryAxis& axis, const ValueScale& scale, const RegionalSettings& settings)
{
    for (const QString& label : axis.categoriesLabels())
        axis.remove(label);
    axis.setStartValue(scale.min - scale.step);
    const auto ticks = static_cast<int>(std::lround((scale.max - scale.min) / scale.step));
    for (int i = 0; i <= ticks; ++i) {
        double value = scale.min + i * scale.step;
        if (std::abs(value) < scale.step / 1000)
            value = 0; // no "-0" from rounding
        axis.append(groupedNumberText(value, settings), value);
    }
    axis.setRange(scale.min, scale.max);
}

} // namespace tamisko
