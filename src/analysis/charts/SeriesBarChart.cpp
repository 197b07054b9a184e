#include "analysis/charts/SeriesBarChart.h"

#include "analysis/charts/ChartAccessible.h"
#include "analysis/charts/ChartText.h"
#include "analysis/charts/ChartTheme.h"
#include "platform/Contrast.h"
#include "platform/FollowPalette.h"

#include <algorithm>
#include <cmath>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>

namespace tamisko {
namespace {

const QColor kBarColor(0xd6, 0x27, 0x28);
constexpr double kBarWidth = 0.7; // of the space of one bar
constexpr double kMarkGap = 3;
constexpr double kLabelGap = 5;
constexpr double kWheelPanShare = 0.1; // of the plot width per wheel notch
constexpr double kWheelZoomFactor = 1.25;

// A range from zero that holds every value, with room for the marks and round ticks, at
// most `steps` of them (six when there is room).
ValueScale niceScale(const QBarSet& bars, int steps)
{
    double low = 0;
    double high = 0;
    for (int i = 0; i < bars.count(); ++i) {
        low = std::min(low, bars.at(i));
        high = std::max(high, bars.at(i));
    }
    if (!(high > low))
        high = low + 1;
    const double headroom = (high - low) * 0.1;
    if (high > 0)
        high += headroom;
    if (low < 0)
        low -= headroom;
    return tamisko::niceScale(low, high, std::clamp(steps, 1, 6));
}

} // namespace

SeriesBarChart::SeriesBarChart(QWidget* parent)
    : QChartView(parent), settings_(RegionalSettings::greek()), series_(new QBarSeries),
      bars_(new QBarSet(QString())), positionAxis_(new QValueAxis), valueAxis_(new QCategoryAxis)
{
    enableChartAccessibility();
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setRubberBand(QChartView::HorizontalRubberBand);
    // The dates and marks are drawn over the scene, not as its items: a change of the
    // scene must repaint them all, or a pan or zoom leaves dates of other bars behind.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    QChart* const chart = this->chart();
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    chart->setTitleFont(titleFont);

    series_->append(bars_);
    series_->setBarWidth(kBarWidth);
    chart->addSeries(series_);

    // Bar i stands at i on this axis. The dates are drawn in the foreground, thinned out
    // when bars get narrow; a category axis would compare every date with all the others.
    positionAxis_->setLabelsVisible(false);
    positionAxis_->setGridLineVisible(false);
    positionAxis_->setTickCount(2);
    chart->addAxis(positionAxis_, Qt::AlignBottom);
    series_->attachAxis(positionAxis_);
    // However the range changes (zoom, pan, undo), the dates get the room they need.
    connect(positionAxis_, &QValueAxis::rangeChanged, this, [this] { updateLabelSpace(); });

    valueAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    valueAxis_->setLabelsFont(font());
    chart->addAxis(valueAxis_, Qt::AlignLeft);
    series_->attachAxis(valueAxis_);
    // Again whenever the palette changes while the program runs.
    followPalette(*this, [this] { applyPalette(); });

    clear();
}

void SeriesBarChart::applyPalette()
{
    const ChartColours colours = ChartColours::of(palette());
    applyChartColours(*chart(), colours);
    const QColor bar = visibleOn(kBarColor, colours.background);
    bars_->setColor(bar);
    bars_->setBorderColor(bar.darker(130));
    viewport()->update();
}

void SeriesBarChart::setRegionalSettings(RegionalSettings settings)
{
    settings_ = std::move(settings);
    reading_.reset();
    updateValueAxis();
    viewport()->update();
    notifyChartChanged(this);
}

void SeriesBarChart::showColumn(const QString& title, const ChartPoints& bars)
{
    chart()->zoomReset();
    chart()->setTitle(title);
    labels_.clear();
    labels_.reserve(bars.size());
    QList<qreal> values;
    values.reserve(bars.size());
    for (const ChartPoint& bar : bars) {
        values.append(bar.value);
        labels_.append(bar.label);
    }
    // The widest date, measured once: the dates' room follows it.
    widestLabel_ = -1;
    const QFontMetricsF metrics(font());
    double widest = -1;
    for (qsizetype i = 0; i < labels_.size(); ++i) {
        const double width = metrics.horizontalAdvance(labels_[i]);
        if (width > widest) {
            widest = width;
            widestLabel_ = i;
        }
    }
    bars_->remove(0, bars_->count());
    bars_->append(values);
    positionAxis_->setRange(-0.5, std::max<qsizetype>(bars.size(), 1) - 0.5);
    const bool any = !bars.isEmpty();
    positionAxis_->setVisible(any);
    valueAxis_->setVisible(any);
    updateValueAxis();
    updateLabelSpace();
    viewport()->update();
    reading_.reset();
    notifyChartChanged(this);
}

ChartReading SeriesBarChart::reading() const
{
    if (!reading_) {
        ChartPoints bars;
        for (int i = 0; i < bars_->count(); ++i)
            bars.append({labels_.value(i), bars_->at(i)});
        reading_ = periodReading(chart()->title(), bars, settings_);
    }
    return *reading_;
}

void SeriesBarChart::clear()
{
    showColumn(QString(), {});
}

QString SeriesBarChart::markText(int index) const
{
    return groupedNumberText(bars_->at(index), settings_);
}

void SeriesBarChart::paintChart(QPainter& painter, const QRectF& target)
{
    // A chart on a page never shown has not been fitted to its view yet.
    fitSceneToView();
    const QRectF source(QPointF(0, 0), QSizeF(chartSize()));
    painter.save();
    scene()->render(&painter, target, source, Qt::IgnoreAspectRatio);
    painter.translate(target.topLeft());
    painter.scale(target.width() / source.width(), target.height() / source.height());
    drawForeground(&painter, source);
    painter.restore();
}

std::unique_ptr<PaintableChart> SeriesBarChart::snapshot() const
{
    auto copy = std::make_unique<SeriesBarChart>();
    copy->setPalette(paperPalette());
    copy->setFont(font());
    copy->setRegionalSettings(settings_);
    copy->resize(size());
    ChartPoints bars;
    for (int i = 0; i < bars_->count(); ++i)
        bars.append({labels_.value(i), bars_->at(i)});
    copy->showColumn(chart()->title(), bars);
    copy->fitSceneToView();
    if (chart()->isZoomed()) {
        const VisibleRange range = visibleRange();
        copy->zoomToBars(range.first, range.last);
    }
    return copy;
}

void SeriesBarChart::fitSceneToView()
{
    // The view fits the chart to itself on resize events, which a hidden view does not get.
    const QSizeF size(chartSize());
    if (chart()->size() == size)
        return;
    chart()->resize(size);
    chart()->layout()->activate();
    updateLabelSpace();
    chart()->layout()->activate();
}

void SeriesBarChart::zoomToBars(double first, double last)
{
    const QRectF plot = chart()->plotArea();
    const double left = chart()->mapToPosition(QPointF(first, 0), series_).x();
    const double right = chart()->mapToPosition(QPointF(last, 0), series_).x();
    chart()->zoomIn(QRectF(left, plot.top(), right - left, plot.height()));
    updateLabelSpace();
    chart()->layout()->activate();
}

int SeriesBarChart::valueAxisSteps() const
{
    // As many ticks as their labels have room for: a label squeezed between its
    // neighbours would be cut to "…".
    const double plotHeight = chart()->plotArea().height();
    const double labelHeight = QFontMetricsF(valueAxis_->labelsFont()).height();
    return plotHeight > 0 ? static_cast<int>(plotHeight / (1.5 * labelHeight)) : 6;
}

void SeriesBarChart::updateValueAxis()
{
    valueSteps_ = valueAxisSteps();
    labelValueAxis(*valueAxis_, niceScale(*bars_, valueSteps_), settings_);
}

SeriesBarChart::VisibleRange SeriesBarChart::visibleRange() const
{
    const QRectF plot = chart()->plotArea();
    const double first = chart()->mapToValue(plot.topLeft(), series_).x();
    const double last = chart()->mapToValue(plot.topRight(), series_).x();
    const double span = last - first;
    return {first, last, span > 0 ? plot.width() / span : 0};
}

// Dates stand upright under the bars once they no longer fit side by side.
void SeriesBarChart::updateLabelSpace()
{
    const QFontMetricsF metrics(font());
    const double widest = widestLabelWidth(metrics);
    const VisibleRange range = visibleRange();
    verticalLabels_ = range.slotWidth < widest + 2 * kLabelGap;
    const double room = (verticalLabels_ ? widest : metrics.height()) + 2 * kLabelGap;
    QMargins margins = chart()->margins();
    margins.setBottom(static_cast<int>(std::ceil(room)));
    if (margins != chart()->margins())
        chart()->setMargins(margins);
}

double SeriesBarChart::widestLabelWidth(const QFontMetricsF& metrics) const
{
    return widestLabel_ < 0 ? 0 : metrics.horizontalAdvance(labels_[widestLabel_]);
}

void SeriesBarChart::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    if (bars_->count() == 0)
        return;
    const VisibleRange range = visibleRange();
    if (range.slotWidth <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(pictureFont(font()));
    drawCategoryLabels(*painter, range);
    drawValueMarks(*painter, range);
    painter->restore();
}

void SeriesBarChart::drawCategoryLabels(QPainter& painter, const VisibleRange& range) const
{
    const QFontMetricsF metrics(painter.font());
    const QStringList& labels = labels_;
    const double widest = widestLabelWidth(metrics);
    const double extent = verticalLabels_ ? metrics.height() : widest + 2 * kLabelGap;
    const int every = std::max(1, static_cast<int>(std::ceil(extent / range.slotWidth)));

    const QRectF plot = chart()->plotArea();
    painter.setPen(valueAxis_->labelsColor());
    const int first = std::max(0, static_cast<int>(std::ceil(range.first)));
    const int last =
        std::min(static_cast<int>(labels.size()) - 1, static_cast<int>(std::floor(range.last)));
    for (int i = first - first % every; i <= last; i += every) {
        if (i < first)
            continue;
        const QPointF at = chart()->mapToScene(chart()->mapToPosition(QPointF(i, 0), series_));
        const double top = plot.bottom() + kLabelGap;
        if (verticalLabels_) {
            painter.save();
            painter.translate(at.x(), top);
            painter.rotate(-90);
            const QRectF box(-widest, -metrics.height() / 2, widest, metrics.height());
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, labels[i]);
            painter.restore();
        } else {
            const QRectF box(at.x() - widest / 2 - kLabelGap, top, widest + 2 * kLabelGap,
                             metrics.height());
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, labels[i]);
        }
    }
}

std::optional<SeriesBarChart::ValueMark> SeriesBarChart::valueMark(int index) const
{
    return valueMark(index, QFontMetricsF(pictureFont(font())), visibleRange().slotWidth);
}

std::optional<SeriesBarChart::ValueMark>
SeriesBarChart::valueMark(int index, const QFontMetricsF& metrics, double slotWidth) const
{
    const double value = bars_->at(index);
    const double width = metrics.horizontalAdvance(markText(index));
    ValueMark mark;
    QSizeF size(width, metrics.height());
    if (width + 2 > slotWidth) {
        // Narrower bars carry no mark until the user zooms in.
        if (metrics.height() > slotWidth)
            return std::nullopt;
        mark.upright = true;
        size.transpose();
    }
    const QRectF plot = chart()->plotArea();
    const auto scenePoint = [this, index](double y) {
        return chart()->mapToScene(chart()->mapToPosition(QPointF(index, y), series_));
    };
    const QPointF end = scenePoint(value);
    const bool down = value < 0;
    const double beyond = down ? end.y() + kMarkGap : end.y() - kMarkGap - size.height();
    if (beyond >= plot.top() && beyond + size.height() <= plot.bottom()) {
        mark.box = QRectF(QPointF(end.x() - size.width() / 2, beyond), size);
        return mark;
    }
    // No room beyond the bar: inside it, where the bar is long enough to hold the mark.
    const double barLength = std::abs(end.y() - scenePoint(0).y());
    if (barLength < size.height() + 2 * kMarkGap)
        return std::nullopt;
    mark.insideBar = true;
    const double within = down ? end.y() - kMarkGap - size.height() : end.y() + kMarkGap;
    mark.box = QRectF(QPointF(end.x() - size.width() / 2, within), size);
    return mark;
}

void SeriesBarChart::drawValueMarks(QPainter& painter, const VisibleRange& range) const
{
    const QFontMetricsF metrics(painter.font());
    painter.setClipRect(chart()->plotArea());
    const QColor outside = palette().color(QPalette::Text);
    const QColor inside =
        contrast::readableOn(bars_->color(), {Qt::white, Qt::black}, contrast::kText);
    const int first = std::max(0, static_cast<int>(std::ceil(range.first - 0.5)));
    const int last = std::min(bars_->count() - 1, static_cast<int>(std::floor(range.last + 0.5)));
    for (int i = first; i <= last; ++i) {
        const std::optional<ValueMark> mark = valueMark(i, metrics, range.slotWidth);
        if (!mark)
            continue;
        painter.setPen(mark->insideBar ? inside : outside);
        if (!mark->upright) {
            painter.drawText(mark->box, Qt::AlignCenter, markText(i));
            continue;
        }
        painter.save();
        painter.translate(mark->box.center());
        painter.rotate(-90);
        const QSizeF size = mark->box.size().transposed();
        painter.drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size),
                         Qt::AlignCenter, markText(i));
        painter.restore();
    }
}

// QChart::zoomReset only goes back to where the first zoom started; a zoom to the whole
// plot area marks that place before a pan, so that a double click undoes pans too.
void SeriesBarChart::panBy(double pixels)
{
    if (!chart()->isZoomed())
        chart()->zoomIn(chart()->plotArea());
    chart()->scroll(pixels, 0);
}

void SeriesBarChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    updateLabelSpace();
    if (valueAxisSteps() != valueSteps_)
        updateValueAxis();
}

void SeriesBarChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        panFrom_ = event->position().toPoint();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void SeriesBarChart::mouseMoveEvent(QMouseEvent* event)
{
    if (panFrom_) {
        const QPoint at = event->position().toPoint();
        panBy(panFrom_->x() - at.x());
        panFrom_ = at;
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void SeriesBarChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        panFrom_.reset();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
    updateLabelSpace();
}

void SeriesBarChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        chart()->zoomReset();
        updateLabelSpace();
        event->accept();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

void SeriesBarChart::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const double notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
    const QRectF plot = chart()->plotArea();
    if (notches == 0 || plot.isEmpty()) {
        event->ignore();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        const double factor = std::pow(kWheelZoomFactor, notches);
        const double x = chart()->mapFromScene(mapToScene(event->position().toPoint())).x();
        const double left = x - (x - plot.left()) / factor;
        chart()->zoomIn(QRectF(left, plot.top(), plot.width() / factor, plot.height()));
    } else {
        panBy(-notches * plot.width() * kWheelPanShare);
    }
    updateLabelSpace();
    event->accept();
}

} // namespace tamisko
