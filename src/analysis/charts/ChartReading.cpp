#include "analysis/charts/ChartReading.h"

#include "analysis/charts/ChartText.h"
#include "analysis/core/Comparison.h"
#include "data/RegionalSettings.h"

#include <algorithm>
#include <cmath>

namespace tamisko {
namespace {

const QString kNothingToShow = QStringLiteral("Δεν υπάρχουν ποσά για γράφημα.");

bool drawn(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

QString shareText(double fraction, const RegionalSettings& settings)
{
    return QString::fromStdString(
               comparison::formatAtMostDecimals(fraction * 100, 1, settings.decimalSeparator)) +
           u'%';
}

ChartReading shareReading(const ChartPoints& points, const RegionalSettings& settings)
{
    ChartReading reading;
    reading.columns = {QStringLiteral("Κατηγορία"), QStringLiteral("Ποσό"),
                       QStringLiteral("Μερίδιο")};
    double total = 0;
    const ChartPoint* largest = nullptr;
    for (const ChartPoint& point : points) {
        if (!drawn(point.value))
            continue;
        total += point.value;
        if (!largest || point.value > largest->value)
            largest = &point;
    }
    if (!largest) {
        reading.summary = kNothingToShow;
        return reading;
    }
    for (const ChartPoint& point : points) {
        if (drawn(point.value))
            reading.rows.append({point.label, groupedNumberText(point.value, settings),
                                 shareText(point.value / total, settings)});
    }
    const qsizetype count = reading.rows.size();
    reading.summary =
        (count == 1 ? QStringLiteral("1 κατηγορία") : QStringLiteral("%1 κατηγορίες").arg(count)) +
        QStringLiteral(" με σύνολο %1· μεγαλύτερη η «%2» με %3 (%4).")
            .arg(groupedNumberText(total, settings), largest->label,
                 groupedNumberText(largest->value, settings),
                 shareText(largest->value / total, settings));
    return reading;
}

ChartReading periodReading(const QString& title, const ChartPoints& bars,
                           const RegionalSettings& settings)
{
    ChartReading reading;
    reading.title = title;
    reading.columns = {QStringLiteral("Περίοδος"), QStringLiteral("Ποσό"),
                       QStringLiteral("Μερίδιο")};
    if (bars.isEmpty()) {
        reading.summary = kNothingToShow;
        return reading;
    }
    double total = 0;
    bool positive = false;
    bool negative = false;
    for (const ChartPoint& bar : bars) {
        total += bar.value;
        positive = positive || bar.value > 0;
        negative = negative || bar.value < 0;
    }
    // A share of a total that mixes receipts and payments would mislead.
    const bool shares = !(positive && negative) && total != 0;
    for (const ChartPoint& bar : bars)
        reading.rows.append({bar.label, groupedNumberText(bar.value, settings),
                             shares ? shareText(bar.value / total, settings) : QString()});
    const auto [lowest, highest] =
        std::minmax_element(bars.begin(), bars.end(), [](const ChartPoint& a, const ChartPoint& b) {
            return a.value < b.value;
        });
    const qsizetype count = bars.size();
    reading.summary =
        (count == 1 ? QStringLiteral("1 περίοδος") : QStringLiteral("%1 περίοδοι").arg(count)) +
        QStringLiteral(" από %1 έως %2 με σύνολο %3· υψηλότερη η %4 με %5, χαμηλότερη η %6 με %7.")
            .arg(bars.front().label, bars.back().label, groupedNumberText(total, settings),
                 highest->label, groupedNumberText(highest->value, settings), lowest->label,
                 groupedNumberText(lowest->value, settings));
    return reading;
}

} // namespace tamisko
