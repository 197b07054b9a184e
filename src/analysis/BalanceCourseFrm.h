#pragma once

#include "analysis/core/Forecast.h"
#include "data/RegionalSettings.h"
#include "platform/Child.h"

#include <cstdint>
#include <functional>

class QAction;
class QLabel;

namespace tamisko {

class BalanceCourseChart;
class DataMod;

// "Πορεία υπολοίπου": the balance at the end of the last twelve months and the forecast
// of the next twelve, with the lowest month ahead named under the chart. Computed when
// the window is shown.
class BalanceCourseForm final : public ChildForm
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 100;

    static constexpr int kMonthsBehind = 12;
    static constexpr int kMonthsAhead = 12;

    explicit BalanceCourseForm(DataMod& data, QWidget* parent = nullptr);
    BalanceCourseForm(DataMod& data, QWidget* parent, QWidget* clientArea);

    // Today's day number (tests fix it).
    void setToday(std::function<int32_t()> today) { today_ = std::move(today); }

    BalanceCourseChart* Chart;
    QLabel* lblLowest;
    QAction* itemCopy;
    QAction* itemPreview;

    const analysis::BalanceCourse& course() const { return course_; }
    // "Χαμηλότερο υπόλοιπο: Αύγουστος 2026, 312,40 €"; empty without months ahead.
    QString lowestSentence() const;

public slots:
    void refresh();
    void itemCopyClick();
    void itemPreviewClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();

    DataMod& data_;
    RegionalSettings settings_;
    std::function<int32_t()> today_;
    analysis::BalanceCourse course_;
};

} // namespace tamisko
