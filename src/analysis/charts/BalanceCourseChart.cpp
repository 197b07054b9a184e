#include "analysis/charts/BalanceCourseChart.h"

#include "analysis/charts/ChartAccessible.h"
#include "analysis/charts/ChartText.h"
#include "analysis/charts/ChartTheme.h"
#include "platform/FollowPalette.h"

#include <algorithm>
#include <cmath>
#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>

namespace tamisko {
namespace {

const QColor kLineColour(31, 78, 140);
const QColor kLowestColour(150, 0, 0);

} // namespace

BalanceCourseChart::BalanceCourseChart(QWidget* parent)
    : QChartView(parent), behind_(new QLineSeries), ahead_(new QLineSeries),
      lowest_(new QScatterSeries), monthAxis_(new QCategoryAxis), balanceAxis_(new QCategoryAxis)
{
    enableChartAccessibility();
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(QStringLiteral("Υπόλοιπο στο τέλος του μήνα"));
    QPen solid(kLineColour, 2.5);
    behind_->setPen(solid);
    QPen dashed = solid;
    dashed.setStyle(Qt::DashLine);
    ahead_->setPen(dashed);
    lowest_->setColor(kLowestColour);
    lowest_->setBorderColor(kLowestColour);
    lowest_->setMarkerSize(11);
    for (QAbstractSeries* series :
         std::initializer_list<QAbstractSeries*>{behind_, ahead_, lowest_})
        chart->addSeries(series);
    monthAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    balanceAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(monthAxis_, Qt::AlignBottom);
    chart->addAxis(balanceAxis_, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(monthAxis_);
        series->attachAxis(balanceAxis_);
    }
    setChart(chart);
    // Again whenever the palette changes while the program runs.
    followPalette(*this, [this] { applyPalette(); });
}

void BalanceCourseChart::applyPalette()
{
    const ChartColours colours = ChartColours::of(palette());
    applyChartColours(*chart(), colours);
    const QColor line = visibleOn(kLineColour, colours.background);
    for (QLineSeries* series : {behind_, ahead_}) {
        QPen pen = series->pen();
        pen.setColor(line);
        series->setPen(pen);
    }
    const QColor lowest = visibleOn(kLowestColour, colours.background);
    lowest_->setColor(lowest);
    lowest_->setBorderColor(lowest);
}

void BalanceCourseChart::setCourse(const std::vector<Point>& behind,
                                   const std::vector<Point>& ahead, int lowest, const QString& note)
{
    behindPoints_ = behind;
    aheadPoints_ = ahead;
    lowestIndex_ = lowest;
    note_ = note;

    behind_->clear();
    ahead_->clear();
    lowest_->clear();
    monthLabels_.clear();

    double low = 0;
    double high = 0;
    int x = 0;
    const auto addLabel = [this](const QString& label, int) {
        monthLabels_.append(label);
    };
    for (const Point& point : behind) {
        behind_->append(x, point.balance);
        addLabel(point.label, x);
        low = std::min(low, point.balance);
        high = std::max(high, point.balance);
        ++x;
    }
    // The forecast starts from the last month behind, so that the two lines meet.
    if (!behind.empty())
        ahead_->append(x - 1, behind.back().balance);
    for (size_t i = 0; i < ahead.size(); ++i) {
        ahead_->append(x, ahead[i].balance);
        addLabel(ahead[i].label, x);
        if (static_cast<int>(i) == lowest)
            lowest_->append(x, ahead[i].balance);
        low = std::min(low, ahead[i].balance);
        high = std::max(high, ahead[i].balance);
        ++x;
    }
    monthAxis_->setRange(0, std::max(x - 1, 1));
    labelMonths();
    const double margin = std::max((high - low) * 0.08, 1.0);
    // Room for steps of a nice size between the lowest and the highest balance.
    labelValueAxis(*balanceAxis_, niceScale(low - margin, high + margin, 8), settings_);
    reading_.reset();
    notifyChartChanged(this);
}

ChartReading BalanceCourseChart::reading() const
{
    if (reading_)
        return *reading_;
    ChartReading reading;
    reading.title = chart()->title();
    reading.columns = {QStringLiteral("Μήνας"), QStringLiteral("Υπόλοιπο"),
                       QStringLiteral("Είδος")};
    for (const Point& point : behindPoints_)
        reading.rows.append({point.label, groupedNumberText(point.balance, settings_),
                             QStringLiteral("από τις κινήσεις")});
    for (size_t i = 0; i < aheadPoints_.size(); ++i) {
        const Point& point = aheadPoints_[i];
        reading.rows.append({point.label, groupedNumberText(point.balance, settings_),
                             static_cast<int>(i) == lowestIndex_
                                 ? QStringLiteral("πρόβλεψη, το χαμηλότερο")
                                 : QStringLiteral("πρόβλεψη")});
    }
    const auto span = [](const std::vector<Point>& points, const QString& what) {
        return QStringLiteral("%1 %2 έως %3")
            .arg(QString::number(points.size()), what, points.back().label);
    };
    QStringList parts;
    if (!behindPoints_.empty())
        parts.append(span(behindPoints_, QStringLiteral("μήνες από τις κινήσεις")));
    if (!aheadPoints_.empty())
        parts.append(span(aheadPoints_, QStringLiteral("μήνες πρόβλεψης")));
    if (parts.isEmpty())
        reading.summary = QStringLiteral("Δεν υπάρχουν ποσά για γράφημα.");
    else
        reading.summary =
            parts.join(QStringLiteral(" και ")) +
            (note_.isEmpty() ? QString()
                             : QStringLiteral("· ") + note_.left(1).toLower() + note_.mid(1)) +
            u'.';
    reading_ = reading;
    return reading;
}

void BalanceCourseChart::setRegionalSettings(RegionalSettings settings)
{
    settings_ = std::move(settings);
    reading_.reset();
}

void BalanceCourseChart::labelMonths()
{
    for (const QString& label : monthAxis_->categoriesLabels())
        monthAxis_->remove(label);
    if (monthLabels_.isEmpty())
        return;
    const QFontMetricsF metrics(monthAxis_->labelsFont());
    qreal widest = 0;
    for (const QString& label : monthLabels_)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const qreal room = chart()->plotArea().width() / std::max<qsizetype>(monthLabels_.size(), 1);
    const int step = room > 0 ? std::max(1, static_cast<int>(std::ceil(widest * 1.4 / room))) : 1;
    for (int i = 0; i < monthLabels_.size(); i += step)
        monthAxis_->append(monthLabels_[i], i);
}

void BalanceCourseChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    chart()->layout()->activate(); // the plot's width at the new size
    labelMonths();
}

void BalanceCourseChart::fitSceneToView()
{
    const QSizeF size(chartSize());
    if (chart()->size() == size)
        return;
    chart()->resize(size);
    chart()->layout()->activate();
    labelMonths();
}

void BalanceCourseChart::paintChart(QPainter& painter, const QRectF& target)
{
    fitSceneToView();
    const QRectF source(QPointF(0, 0), QSizeF(chartSize()));
    // The note goes under the picture, in a strip of its own.
    const qreal noteHeight = note_.isEmpty() ? 0 : target.height() * 0.08;
    const QRectF picture = target.adjusted(0, 0, 0, -noteHeight);
    painter.save();
    scene()->render(&painter, picture, source, Qt::IgnoreAspectRatio);
    if (noteHeight > 0) {
        QFont noteFont = font();
        noteFont.setPixelSize(std::max(1, qRound(noteHeight * 0.45)));
        painter.setFont(noteFont);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRectF(target.left(), picture.bottom(), target.width(), noteHeight),
                         Qt::AlignCenter, note_);
    }
    painter.restore();
}

std::unique_ptr<PaintableChart> BalanceCourseChart::snapshot() const
{
    auto copy = std::make_unique<BalanceCourseChart>();
    copy->setPalette(paperPalette());
    copy->setFont(font());
    copy->setRegionalSettings(settings_);
    copy->resize(size());
    copy->setCourse(behindPoints_, aheadPoints_, lowestIndex_, note_);
    copy->fitSceneToView();
    return copy;
}

} // namespace tamisko
