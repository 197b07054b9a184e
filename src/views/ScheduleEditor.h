#pragma once

#include "data/RegionalSettings.h"
#include "data/RulePattern.h"
#include "data/Schedules.h"

#include <optional>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QStackedWidget;

namespace tamisko {

class DataMod;

// The fields of one schedule: the movement it posts, the pattern chooser that writes
// its recurrence rule in plain Greek (or the rule's text for other rules), the move to
// working days, the mode, and a preview of its next 12 dates.
class ScheduleEditor final : public QWidget
{
    Q_OBJECT

public:
    // The patterns in the chooser's order; the last is a rule typed as text.
    enum class Pattern
    {
        EveryDays,
        EveryWeeks,
        EveryMonths,
        LastDay,
        NthWeekday,
        TwiceMonthly,
        EveryYears,
        Other,
    };
    static constexpr int kPreviewCount = 12;

    ScheduleEditor(DataMod& data, RegionalSettings settings, QWidget* parent = nullptr);

    // Fills the category list again from the book.
    void reloadCategories();
    // Shows a schedule (its state is not edited here).
    void setSchedule(const Schedule& schedule);
    // A new schedule starting on `today`.
    void clear(int32_t today);
    // The schedule as the fields give it, or nothing and the reason in Greek.
    std::optional<Schedule> schedule(QString& problem) const;
    // The rule the chooser writes now.
    QString ruleText() const;
    // The preview is counted from this day (today by default).
    void setPreviewFrom(int32_t day);

    QLineEdit* const edName;
    QComboBox* const cbCategory;
    QLineEdit* const edReceipt;
    QLineEdit* const edPayment;
    QLineEdit* const edDescription;
    QDateEdit* const edStart;
    QComboBox* const cbPattern;
    QSpinBox* const spInterval;
    QSpinBox* const spDay;
    QSpinBox* const spSecondDay;
    QComboBox* const cbOrdinal;
    QComboBox* const cbWeekday;
    QComboBox* const cbEnd;
    QDateEdit* const edUntil;
    QSpinBox* const spCount;
    QLineEdit* const edRule;
    QComboBox* const cbShift;
    QComboBox* const cbMode;
    QSpinBox* const spAhead;
    QListWidget* const Preview;

signals:
    void edited();

private:
    void setUp();
    void patternChanged();
    void writeRule();
    void updatePreview();
    void showPattern(const RulePattern& pattern);

    DataMod& data_;
    RegionalSettings settings_;
    int32_t previewFrom_ = 0;
    bool filling_ = false;
};

} // namespace tamisko
