#pragma once

#include "analysis/charts/ChartReading.h"
#include "analysis/charts/PaintableChart.h"
#include "data/RegionalSettings.h"

#include <optional>
#include <QChartView>
#include <QString>
#include <vector>

class QCategoryAxis;
class QLineSeries;
class QScatterSeries;

namespace tamisko {

// The balance at the end of each month as a line: the months behind in a solid line, the
// months ahead (a forecast) dashed, the lowest month ahead marked with a dot, and under
// the chart the sentence that names it. A screen reader reads it as a table of month,
// balance and kind (recorded or forecast).
class BalanceCourseChart final : public QChartView, public PaintableChart, public ReadableChart
{
    Q_OBJECT

public:
    struct Point final
    {
        QString label; // under the axis: "3/26"
        double balance = 0;
    };

    explicit BalanceCourseChart(QWidget* parent = nullptr);

    void setRegionalSettings(RegionalSettings settings);
    // `lowest` indexes `ahead`; -1 for no mark. The note is drawn under the plot.
    void setCourse(const std::vector<Point>& behind, const std::vector<Point>& ahead, int lowest,
                   const QString& note);

    QLineSeries* behindSeries() const { return behind_; }
    QLineSeries* aheadSeries() const { return ahead_; }
    QScatterSeries* lowestMark() const { return lowest_; }
    const QString& note() const { return note_; }

    QSize chartSize() const override { return size(); }
    void paintChart(QPainter& painter, const QRectF& target) override;
    std::unique_ptr<PaintableChart> snapshot() const override;
    ChartReading reading() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Background, axes and lines in the palette's colours, the lines visible on them.
    void applyPalette();
    void fitSceneToView();
    // Labels the months under the plot, every one or every few of them as room allows.
    void labelMonths();

    RegionalSettings settings_;
    QLineSeries* behind_;
    QLineSeries* ahead_;
    QScatterSeries* lowest_;
    QCategoryAxis* monthAxis_;
    QCategoryAxis* balanceAxis_;
    std::vector<Point> behindPoints_;
    std::vector<Point> aheadPoints_;
    int lowestIndex_ = -1;
    QStringList monthLabels_;
    QString note_;
    mutable std::optional<ChartReading> reading_;
};

} // namespace tamisko
