#include "views/ScheduleEditor.h"

#include "data/DataMdl.h"
#include "data/DayNumber.h"
#include "data/Format.h"
#include "data/Recurrence.h"
#include "data/RulePattern.h"
#include "data/Variant.h"
#include "platform/Dates.h"
#include "platform/Text.h"
#include "views/ScheduleText.h"

#include <cmath>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tamisko {
namespace {

QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

QSpinBox* spin(QWidget* parent, const QString& name, int minimum, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    return box;
}

QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

// An amount as typed: empty is none; nothing when it is not a number.
std::optional<std::optional<double>> amountOf(const QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return std::optional<double>();
    double value = 0;
    if (!parseNumber(text.toStdString(), value) || !std::isfinite(value))
        return std::nullopt;
    return std::optional<double>(value);
}

} // namespace

ScheduleEditor::ScheduleEditor(DataMod& data, RegionalSettings settings, QWidget* parent)
    : QWidget(parent), edName(new QLineEdit(this)), cbCategory(new QComboBox(this)),
      edReceipt(new QLineEdit(this)), edPayment(new QLineEdit(this)),
      edDescription(new QLineEdit(this)), edStart(dateEdit(this, QStringLiteral("edStart"))),
      cbPattern(combo(this, QStringLiteral("cbPattern"),
                      {QStringLiteral("Κάθε Ν ημέρες"), QStringLiteral("Κάθε Ν εβδομάδες"),
                       QStringLiteral("Κάθε Ν μήνες, σε ορισμένη ημέρα"),
                       QStringLiteral("Την τελευταία ημέρα του μήνα"),
                       QStringLiteral("Ορισμένη ημέρα της εβδομάδας του μήνα"),
                       QStringLiteral("Δύο φορές τον μήνα"), QStringLiteral("Κάθε Ν χρόνια"),
                       QStringLiteral("Άλλος κανόνας (RRULE)")})),
      spInterval(spin(this, QStringLiteral("spInterval"), 1, 999)),
      spDay(spin(this, QStringLiteral("spDay"), 1, 31)),
      spSecondDay(spin(this, QStringLiteral("spSecondDay"), 1, 31)),
      cbOrdinal(combo(this, QStringLiteral("cbOrdinal"),
                      {QStringLiteral("1η"), QStringLiteral("2η"), QStringLiteral("3η"),
                       QStringLiteral("4η"), QStringLiteral("τελευταία")})),
      cbWeekday(combo(this, QStringLiteral("cbWeekday"), weekdayNames())),
      cbEnd(combo(this, QStringLiteral("cbEnd"),
                  {QStringLiteral("Χωρίς τέλος"), QStringLiteral("Έως"),
                   QStringLiteral("Ορισμένες φορές")})),
      edUntil(dateEdit(this, QStringLiteral("edUntil"))),
      spCount(spin(this, QStringLiteral("spCount"), 1, 9999)), edRule(new QLineEdit(this)),
      cbShift(combo(this, QStringLiteral("cbShift"), shiftNames())),
      cbMode(combo(this, QStringLiteral("cbMode"), modeNames())),
      spAhead(spin(this, QStringLiteral("spAhead"), 0, kMaxScheduleAhead)),
      Preview(new QListWidget(this)), data_(data), settings_(std::move(settings)),
      previewFrom_(days::today())
{
    setUp();
}

void ScheduleEditor::setUp()
{
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(static_cast<int>(kScheduleNameSize));
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    edReceipt->setObjectName(QStringLiteral("edReceipt"));
    edPayment->setObjectName(QStringLiteral("edPayment"));
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edDescription->setMaxLength(200);
    edRule->setObjectName(QStringLiteral("edRule"));
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setFocusPolicy(Qt::NoFocus);
    spAhead->setSuffix(QStringLiteral(" ημέρες νωρίτερα"));
    spAhead->setAccessibleName(QStringLiteral("Υπενθύμιση ημέρες νωρίτερα"));
    spSecondDay->setValue(15);
    edReceipt->setAlignment(Qt::AlignRight);
    edPayment->setAlignment(Qt::AlignRight);

    auto* amounts = new QHBoxLayout;
    amounts->addWidget(edReceipt);
    auto* lblPayment = new QLabel(QStringLiteral("Πληρωμή"), this);
    lblPayment->setBuddy(edPayment);
    amounts->addWidget(lblPayment);
    amounts->addWidget(edPayment);

    // One line of the chooser's parameters; those the pattern does not use are hidden.
    auto* parameters = new QHBoxLayout;
    auto* lblEvery = new QLabel(QStringLiteral("κάθε"), this);
    lblEvery->setBuddy(spInterval);
    auto* lblDay = new QLabel(QStringLiteral("στις"), this);
    lblDay->setBuddy(spDay);
    auto* lblAnd = new QLabel(QStringLiteral("και"), this);
    lblAnd->setBuddy(spSecondDay);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             lblEvery, spInterval, lblDay, spDay, lblAnd, spSecondDay, cbOrdinal, cbWeekday})
        parameters->addWidget(widget);
    parameters->addStretch(1);
    const auto showParameters = [=, this] {
        const auto pattern = static_cast<Pattern>(cbPattern->currentIndex());
        const bool interval = pattern != Pattern::TwiceMonthly && pattern != Pattern::Other;
        const bool day = pattern == Pattern::EveryMonths || pattern == Pattern::TwiceMonthly;
        lblEvery->setVisible(interval);
        spInterval->setVisible(interval);
        lblDay->setVisible(day);
        spDay->setVisible(day);
        lblAnd->setVisible(pattern == Pattern::TwiceMonthly);
        spSecondDay->setVisible(pattern == Pattern::TwiceMonthly);
        cbOrdinal->setVisible(pattern == Pattern::NthWeekday);
        cbWeekday->setVisible(pattern == Pattern::NthWeekday);
        const QStringList units{QStringLiteral(" ημέρες"), QStringLiteral(" εβδομάδες"),
                                QStringLiteral(" μήνες"),  QStringLiteral(" μήνες"),
                                QStringLiteral(" μήνες"),  QString(),
                                QStringLiteral(" χρόνια"), QString()};
        spInterval->setSuffix(units.value(cbPattern->currentIndex()));
    };
    connect(cbPattern, &QComboBox::currentIndexChanged, this, showParameters);
    spDay->setToolTip(QStringLiteral("Από 29 και πάνω: ή την τελευταία ημέρα στους μικρότερους "
                                     "μήνες"));
    spSecondDay->setToolTip(spDay->toolTip());

    auto* end = new QHBoxLayout;
    end->addWidget(cbEnd);
    end->addWidget(edUntil);
    end->addWidget(spCount);
    end->addStretch(1);
    const auto showEnd = [this] {
        edUntil->setVisible(cbEnd->currentIndex() == 1);
        spCount->setVisible(cbEnd->currentIndex() == 2);
    };
    connect(cbEnd, &QComboBox::currentIndexChanged, this, showEnd);
    spCount->setSuffix(QStringLiteral(" φορές"));

    auto* mode = new QHBoxLayout;
    mode->addWidget(cbMode);
    mode->addWidget(spAhead);
    mode->addStretch(1);

    // A row of several controls: its caption's mnemonic goes to the first of them.
    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Ό&νομα"), edName);
    form->addRow(QStringLiteral("Κατη&γορία"), cbCategory);
    form->addRow(caption(QStringLiteral("Είσπρα&ξη"), edReceipt), amounts);
    form->addRow(QStringLiteral("Περι&γραφή"), edDescription);
    form->addRow(QStringLiteral("Πρώτη &φορά"), edStart);
    form->addRow(QStringLiteral("Επανάλη&ψη"), cbPattern);
    form->addRow(QString(), parameters);
    form->addRow(caption(QStringLiteral("Τέ&λος"), cbEnd), end);
    form->addRow(QStringLiteral("&Κανόνας"), edRule);
    form->addRow(QStringLiteral("Αργίες και Σ/Κ"), cbShift);
    form->addRow(caption(QStringLiteral("&Τρόπος"), cbMode), mode);

    auto* previewBox = new QGroupBox(QStringLiteral("Οι επόμενες 12 φορές"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(Preview);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form, 3);
    layout->addWidget(previewBox, 1);

    // Every change of the chooser writes the rule; every change of the rule or the
    // dates shows the preview again.
    const auto chooserChanged = [this] {
        if (!filling_)
            writeRule();
    };
    for (QSpinBox* box : {spInterval, spDay, spSecondDay, spCount})
        connect(box, &QSpinBox::valueChanged, this, chooserChanged);
    for (QComboBox* box : {cbPattern, cbOrdinal, cbWeekday, cbEnd})
        connect(box, &QComboBox::currentIndexChanged, this, chooserChanged);
    connect(cbPattern, &QComboBox::currentIndexChanged, this, [this] {
        edRule->setReadOnly(static_cast<Pattern>(cbPattern->currentIndex()) != Pattern::Other);
    });
    connect(edUntil, &QDateEdit::dateChanged, this, chooserChanged);
    connect(edStart, &QDateEdit::dateChanged, this, [this] {
        // The weekly and yearly patterns take their day from the start.
        if (!filling_)
            writeRule();
        updatePreview();
    });
    connect(edRule, &QLineEdit::textChanged, this, &ScheduleEditor::updatePreview);
    connect(cbShift, &QComboBox::currentIndexChanged, this, &ScheduleEditor::updatePreview);
    for (QLineEdit* edit : {edName, edReceipt, edPayment, edDescription, edRule})
        connect(edit, &QLineEdit::textEdited, this, &ScheduleEditor::edited);

    showParameters();
    showEnd();
    edRule->setReadOnly(true);
}

void ScheduleEditor::reloadCategories()
{
    const QVariant current = cbCategory->currentData();
    cbCategory->clear();
    data_.CatTable.forEachRecord([&](const RecordView& record) {
        const Field& number = data_.CatTable.fieldByName("CatNum");
        const Field& name = data_.CatTable.fieldByName("Category");
        cbCategory->addItem(toQString(record.stringAt(name.index())),
                            static_cast<int>(record.intAt(number.index())));
    });
    cbCategory->model()->sort(0);
    cbCategory->setCurrentIndex(std::max(0, cbCategory->findData(current)));
}

void ScheduleEditor::showPattern(const RulePattern& pattern)
{
    using Kind = RulePattern::Kind;
    static constexpr Pattern patterns[] = {
        Pattern::EveryDays,  Pattern::EveryWeeks,   Pattern::EveryMonths, Pattern::LastDay,
        Pattern::NthWeekday, Pattern::TwiceMonthly, Pattern::EveryYears};
    cbPattern->setCurrentIndex(static_cast<int>(patterns[static_cast<int>(pattern.kind)]));
    spInterval->setValue(pattern.interval);
    spDay->setValue(pattern.day);
    spSecondDay->setValue(pattern.secondDay);
    cbOrdinal->setCurrentIndex(pattern.ordinal < 0 ? 4 : pattern.ordinal - 1);
    cbWeekday->setCurrentIndex(pattern.weekday);
    cbEnd->setCurrentIndex(static_cast<int>(pattern.end));
    if (pattern.end == RulePattern::End::Until)
        edUntil->setDate(toQDate(pattern.until));
    if (pattern.end == RulePattern::End::Count)
        spCount->setValue(pattern.count);
    (void)Kind::EveryDays;
}

void ScheduleEditor::setSchedule(const Schedule& schedule)
{
    filling_ = true;
    edName->setText(toQString(schedule.name));
    cbCategory->setCurrentIndex(std::max(0, cbCategory->findData(schedule.catNum)));
    const auto amount = [this](const std::optional<double>& value) {
        return value ? toQString(formatAmount(*value, settings_)) : QString();
    };
    edReceipt->setText(amount(schedule.eispraxi));
    edPayment->setText(amount(schedule.pliromi));
    edDescription->setText(toQString(schedule.perigrafi));
    edStart->setDate(toQDate(schedule.start));
    edUntil->setDate(toQDate(schedule.start));
    if (const auto pattern = readRule(schedule.rule))
        showPattern(*pattern);
    else
        cbPattern->setCurrentIndex(static_cast<int>(Pattern::Other));
    edRule->setText(QString::fromStdString(schedule.rule));
    cbShift->setCurrentIndex(static_cast<int>(schedule.shift));
    cbMode->setCurrentIndex(static_cast<int>(schedule.mode));
    spAhead->setValue(schedule.ahead);
    filling_ = false;
    updatePreview();
}

void ScheduleEditor::clear(int32_t today)
{
    Schedule fresh;
    fresh.start = today;
    fresh.catNum = cbCategory->currentData().toInt();
    RulePattern monthly;
    monthly.day = days::toCivil(today).day;
    fresh.rule = tamisko::writeRule(monthly);
    fresh.mode = ScheduleMode::Remind;
    fresh.ahead = 3;
    setSchedule(fresh);
    edName->setFocus();
}

QString ScheduleEditor::ruleText() const
{
    return edRule->text().trimmed();
}

void ScheduleEditor::setPreviewFrom(int32_t day)
{
    previewFrom_ = day;
    updatePreview();
}

void ScheduleEditor::writeRule()
{
    const auto pattern = static_cast<Pattern>(cbPattern->currentIndex());
    if (pattern == Pattern::Other)
        return;
    static constexpr RulePattern::Kind kinds[] = {
        RulePattern::Kind::EveryDays,   RulePattern::Kind::EveryWeeks,
        RulePattern::Kind::EveryMonths, RulePattern::Kind::LastDay,
        RulePattern::Kind::NthWeekday,  RulePattern::Kind::TwiceMonthly,
        RulePattern::Kind::EveryYears};
    RulePattern chosen;
    chosen.kind = kinds[static_cast<int>(pattern)];
    chosen.interval = spInterval->value();
    chosen.day = spDay->value();
    chosen.secondDay = spSecondDay->value();
    chosen.ordinal = cbOrdinal->currentIndex() == 4 ? -1 : cbOrdinal->currentIndex() + 1;
    chosen.weekday = cbWeekday->currentIndex();
    chosen.end = static_cast<RulePattern::End>(cbEnd->currentIndex());
    chosen.until = static_cast<int32_t>(toDayNumber(edUntil->date()));
    chosen.count = spCount->value();
    edRule->setText(QString::fromStdString(tamisko::writeRule(chosen)));
    emit edited();
}

void ScheduleEditor::updatePreview()
{
    if (filling_)
        return;
    Preview->clear();
    const std::string rule = ruleText().toStdString();
    if (const std::string problem = Recurrence::problemWith(rule); !problem.empty()) {
        Preview->addItem(QStringLiteral("Ο κανόνας δεν ισχύει."));
        return;
    }
    Schedule schedule;
    schedule.rule = rule;
    schedule.start = static_cast<int32_t>(toDayNumber(edStart->date()));
    schedule.shift = static_cast<holidays::Shift>(cbShift->currentIndex());
    const Recurrence recurrence(rule, schedule.start);
    int shown = 0;
    recurrence.forEach([&](int32_t ruleDate) {
        const int32_t date = shiftedDate(schedule, ruleDate);
        if (date < previewFrom_)
            return true;
        QString text = toQString(formatDate(date, settings_)) + u' ' +
                       weekdayNames().at((days::dayOfWeek(date) + 6) % 7);
        if (date != ruleDate)
            text += QStringLiteral(" (αντί %1)").arg(toQString(formatDate(ruleDate, settings_)));
        Preview->addItem(text);
        return ++shown < kPreviewCount;
    });
    if (shown == 0)
        Preview->addItem(QStringLiteral("Καμία άλλη φορά."));
}

std::optional<Schedule> ScheduleEditor::schedule(QString& problem) const
{
    Schedule result;
    const auto name = fromQString(edName->text().trimmed());
    if (!name || name->empty()) {
        problem = name ? QStringLiteral("Δώστε ένα όνομα.")
                       : QStringLiteral("Το όνομα έχει χαρακτήρες που δεν γράφονται.");
        return std::nullopt;
    }
    result.name = *name;
    if (cbCategory->currentIndex() < 0) {
        problem = QStringLiteral("Διαλέξτε κατηγορία.");
        return std::nullopt;
    }
    result.catNum = cbCategory->currentData().toInt();
    const auto receipt = amountOf(edReceipt);
    const auto payment = amountOf(edPayment);
    if (!receipt || !payment) {
        problem = QStringLiteral("Τα ποσά πρέπει να είναι αριθμοί.");
        return std::nullopt;
    }
    result.eispraxi = *receipt;
    result.pliromi = *payment;
    const auto description = fromQString(edDescription->text());
    if (!description) {
        problem = QStringLiteral("Η περιγραφή έχει χαρακτήρες που δεν γράφονται.");
        return std::nullopt;
    }
    result.perigrafi = *description;
    result.start = static_cast<int32_t>(toDayNumber(edStart->date()));
    result.rule = ruleText().toStdString();
    result.shift = static_cast<holidays::Shift>(cbShift->currentIndex());
    result.mode = static_cast<ScheduleMode>(cbMode->currentIndex());
    result.ahead = spAhead->value();
    if (const std::string why = scheduleProblem(result); !why.empty()) {
        problem = QStringLiteral("Ο κανόνας επανάληψης δεν ισχύει (%1).")
                      .arg(QString::fromStdString(why));
        return std::nullopt;
    }
    return result;
}

} // namespace tamisko
