#pragma once

#include "analysis/charts/ChartPoint.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tamisko {

struct RegionalSettings;

// A chart as a screen reader reads it: a table of its figures, as the chart marks them,
// and one sentence that sums them up.
struct ChartReading final
{
    QString title; // what the chart shows, when it says so itself
    QString summary;
    QStringList columns;
    QList<QStringList> rows;
};

// A chart that can be read as well as seen; its accessible interface reads it through this.
class ReadableChart
{
public:
    virtual ChartReading reading() const = 0;

protected:
    ~ReadableChart() = default;
};

// The rows of a chart of shares (a pie): per point, its label, its value and its share of
// the total, "60,2%". Only positive values count, as only they are drawn.
ChartReading shareReading(const ChartPoints& points, const RegionalSettings& settings);

// The rows of a bar chart over periods: per bar, its label, its value and its share of the
// column's total when every bar has the same sign.
ChartReading periodReading(const QString& title, const ChartPoints& bars,
                           const RegionalSettings& settings);

// "60,2%": a fraction as a percentage with at most one decimal.
QString shareText(double fraction, const RegionalSettings& settings);

} // namespace tamisko
