#include "analysis/BalanceCourseFrm.h"

#include "analysis/charts/BalanceCourseChart.h"
#include "analysis/charts/ChartExport.h"
#include "data/DataMdl.h"
#include "platform/Dates.h"
#include "platform/db/DbMessages.h"
#include "platform/db/FieldText.h"
#include "platform/Text.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

namespace tamisko {
namespace {

int32_t systemToday()
{
    return static_cast<int32_t>(toDayNumber(QDate::currentDate()));
}

QString axisLabel(Month month)
{
    return QStringLiteral("%1/%2")
        .arg(month.month())
        .arg(month.year() % 100, 2, 10, QLatin1Char('0'));
}

std::vector<BalanceCourseChart::Point> pointsOf(const std::vector<analysis::MonthBalance>& months)
{
    std::vector<BalanceCourseChart::Point> points;
    for (const analysis::MonthBalance& month : months)
        points.push_back({axisLabel(month.month), fromCents(month.balance)});
    return points;
}

} // namespace

BalanceCourseForm::BalanceCourseForm(DataMod& data, QWidget* parent)
    : ChildForm(parent), data_(data), settings_(db::formatSettings()), today_(systemToday)
{
    build();
}

BalanceCourseForm::BalanceCourseForm(DataMod& data, QWidget* parent, QWidget* clientArea)
    : ChildForm(parent, clientArea), data_(data), settings_(db::formatSettings()),
      today_(systemToday)
{
    build();
}

void BalanceCourseForm::build()
{
    setObjectName(QStringLiteral("BalanceCourseForm"));
    setWindowTitle(QStringLiteral("Πορεία υπολοίπου"));
    Chart = new BalanceCourseChart(this);
    Chart->setRegionalSettings(settings_);
    Chart->setFocusPolicy(Qt::StrongFocus);
    lblLowest = new QLabel(this);
    lblLowest->setAlignment(Qt::AlignCenter);
    lblLowest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont larger = lblLowest->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.2);
    lblLowest->setFont(larger);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Chart, 1);
    layout->addWidget(lblLowest);

    itemCopy = new QAction(QStringLiteral("&Αντιγραφή στο πρόχειρο"), this);
    itemCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    itemPreview = new QAction(QStringLiteral("Προεπισκόπηση εκ&τύπωσης"), this);
    itemPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(itemCopy, &QAction::triggered, this, &BalanceCourseForm::itemCopyClick);
    connect(itemPreview, &QAction::triggered, this, &BalanceCourseForm::itemPreviewClick);
    for (QAction* item : {itemCopy, itemPreview}) {
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(item);
        Chart->addAction(item);
    }
    Chart->setContextMenuPolicy(Qt::ActionsContextMenu);
    setActiveControl(Chart);
}

void BalanceCourseForm::showEvent(QShowEvent* event)
{
    ChildForm::showEvent(event);
    refresh();
}

QString BalanceCourseForm::lowestSentence() const
{
    const analysis::MonthBalance* lowest = course_.lowestAhead();
    if (!lowest)
        return {};
    return QStringLiteral("Χαμηλότερο υπόλοιπο: %1, %2 €")
        .arg(monthTitle(lowest->month),
             toQString(analysis::formatCents(lowest->balance, settings_)));
}

void BalanceCourseForm::refresh()
{
    try {
        analysis::ForecastRequest request;
        request.today = today_();
        request.months = kMonthsAhead;
        request.lines = data_.Budgets;
        const Month last = Month::containing(request.today) + (kMonthsAhead - 1);
        const analysis::ScheduledAmounts scheduled =
            analysis::scheduledAmounts(data_.Schedules, last.lastDay());
        request.pending = scheduled.pending;
        request.scheduledCategories = scheduled.categories;
        course_ = analysis::balanceCourse(data_.LogTable, request, kMonthsBehind);
    } catch (const std::exception& error) {
        db::reportError(error);
        return;
    }
    const analysis::MonthBalance* lowest = course_.lowestAhead();
    const int lowestIndex = lowest ? static_cast<int>(lowest - course_.ahead.data()) : -1;
    lblLowest->setText(lowestSentence());
    Chart->setCourse(pointsOf(course_.past), pointsOf(course_.ahead), lowestIndex,
                     lowestSentence());
}

void BalanceCourseForm::itemCopyClick()
{
    copyChartToClipboard(*Chart);
}

void BalanceCourseForm::itemPreviewClick()
{
    ChartPrintPreview::show(*Chart, this, QStringLiteral("Γράφημα - Πορεία υπολοίπου"));
    Chart->update();
}

} // namespace tamisko
