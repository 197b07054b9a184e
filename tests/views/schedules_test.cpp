#include "data/Format.h"
#include "kinisi_fixture.h"
#include "platform/Dates.h"
#include "views/DueListFrm.h"
#include "views/DueListModel.h"
#include "views/ScheduleEditor.h"
#include "views/ScheduleListModel.h"
#include "views/SchedulesFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

using namespace tamisko;
using namespace tamisko::viewtest;

namespace {

int32_t day(const char* iso)
{
    return static_cast<int32_t>(parseIsoDate(iso).value());
}

class ScheduleWindows : public DocumentTest
{
protected:
    Schedule reminder(const char* name, const QString& category, const char* start,
                      const char* rule, double payment)
    {
        Schedule schedule;
        schedule.name = cp(QString::fromUtf8(name));
        schedule.catNum = catNum(category);
        schedule.pliromi = payment;
        schedule.start = day(start);
        schedule.rule = rule;
        schedule.ahead = 3;
        return schedule;
    }

    struct Movement
    {
        std::string date;
        int catNum;
        double payment;
        friend bool operator==(const Movement&, const Movement&) = default;
    };
    std::vector<Movement> movements()
    {
        std::vector<Movement> list;
        MemTable& log = data.LogTable;
        for (log.first(); !log.eof(); log.next())
            list.push_back({isoDate(log.fieldByName("Date").asFloat()),
                            log.fieldByName("CatNum").asInteger(),
                            log.fieldByName("Pliromi").asFloat()});
        return list;
    }

    QStringList dueDates(DueListForm& form)
    {
        QStringList dates;
        for (int row = 0; row < form.model()->rowCount(); ++row)
            dates << form.model()->index(row, DueListModel::Date).data().toString() + u' ' +
                         form.model()->index(row, DueListModel::Name).data().toString();
        return dates;
    }
};

TEST_F(ScheduleWindows, TheDueListPostsSeveralAtOnceWithAnAmountChangedFromTheKeyboard)
{
    data.Schedules = {reminder("Τηλέφωνο", "ΟΤΕ", "2025-01-10", "FREQ=MONTHLY", 50),
                      reminder("Νερό", "ύδρευση", "2025-01-20", "FREQ=MONTHLY;INTERVAL=2", 30)};
    DueListForm form(data, RegionalSettings::greek());
    form.setToday([] { return day("2025-02-08"); });
    form.refresh();
    showWindow(form);
    // Overdue ones first; the next phone bill three days ahead of its date.
    EXPECT_EQ(dueDates(form),
              QStringList({"10/1/2025 Τηλέφωνο", "20/1/2025 Νερό", "10/2/2025 Τηλέφωνο"}));
    EXPECT_EQ(form.model()->index(0, 0).data(Qt::ToolTipRole).toString(), "Εκπρόθεσμη");
    EXPECT_FALSE(form.model()->index(2, 0).data(Qt::ToolTipRole).isValid());

    // The estimated bill: F2 on its payment, the real amount, Enter.
    form.Grid->setFocus();
    form.Grid->setCurrentIndex(form.model()->index(0, DueListModel::Payment));
    press(Qt::Key_F2);
    QApplication::focusWidget()->setProperty("text", "55,80");
    press(Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the typed amount next
    EXPECT_EQ(form.model()->index(0, DueListModel::Payment).data().toString(), "55,80");

    // The first two rows, Ctrl+Return: two ordinary movements, one change of the book.
    form.Grid->selectRow(0);
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(movements(), (std::vector<Movement>{{"2025-01-10", catNum("ΟΤΕ"), 55.8},
                                                  {"2025-01-20", catNum("ύδρευση"), 30}}));
    EXPECT_EQ(notifier.modified, 1);
    EXPECT_EQ(dueDates(form), QStringList({"10/2/2025 Τηλέφωνο"}));

    // Skipped: no movement, and nothing is due any more.
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(movements().size(), 2u);
    EXPECT_TRUE(dueDates(form).isEmpty());
    EXPECT_TRUE(form.lblEmpty->isVisibleTo(&form));
    EXPECT_FALSE(form.btnPost->isEnabled());
    EXPECT_EQ(data.Schedules[0].handledThrough, day("2025-02-10"));
}

TEST_F(ScheduleWindows, MovingAnOccurrenceTakesItOffTheListUntilItsNewDay)
{
    data.Schedules = {reminder("Τηλέφωνο", "ΟΤΕ", "2025-02-10", "FREQ=MONTHLY", 50)};
    int32_t today = day("2025-02-08");
    DueListForm form(data, RegionalSettings::greek());
    form.setToday([&] { return today; });
    form.refresh();
    showWindow(form);
    ASSERT_EQ(dueDates(form), QStringList({"10/2/2025 Τηλέφωνο"}));
    form.MoveDate->setDate(QDate(2025, 2, 20));
    form.Grid->setFocus();
    ASSERT_TRUE(form.btnMove->isEnabled());
    ASSERT_EQ(QApplication::focusWidget(), form.Grid);
    press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(dueDates(form).isEmpty());
    EXPECT_EQ(notifier.modified, 1);
    today = day("2025-02-17");
    form.refresh();
    EXPECT_EQ(dueDates(form), QStringList({"20/2/2025 Τηλέφωνο"}));
    form.btnPostClick();
    EXPECT_EQ(movements(), (std::vector<Movement>{{"2025-02-20", catNum("ΟΤΕ"), 50}}));
}

TEST_F(ScheduleWindows, ThePatternChooserWritesTheRuleAndPreviewsTwelveDates)
{
    SchedulesForm form(data, RegionalSettings::greek());
    form.setToday([] { return day("2025-01-15"); });
    form.refresh();
    showWindow(form);
    ScheduleEditor& editor = *form.editor();
    EXPECT_EQ(form.lblState->text(), "Νέα προγραμματισμένη κίνηση");

    // The start is the first date; the preview counts from today (15/1/2025).
    const struct
    {
        QDate start;
        ScheduleEditor::Pattern pattern;
        std::function<void()> parameters;
        const char* rule;
        const char* firstDates;
    } cases[] = {
        {QDate(2025, 1, 30), ScheduleEditor::Pattern::EveryMonths,
         [&] { editor.spDay->setValue(30); }, "FREQ=MONTHLY;BYMONTHDAY=28,29,30;BYSETPOS=-1",
         "30/1/2025 Πέμπτη|28/2/2025 Παρασκευή"},
        {QDate(2025, 1, 31), ScheduleEditor::Pattern::NthWeekday,
         [&] {
             editor.cbOrdinal->setCurrentIndex(4);
             editor.cbWeekday->setCurrentIndex(4);
         },
         "FREQ=MONTHLY;BYDAY=-1FR", "31/1/2025 Παρασκευή|28/2/2025 Παρασκευή"},
        {QDate(2025, 1, 15), ScheduleEditor::Pattern::TwiceMonthly,
         [&] {
             editor.spDay->setValue(1);
             editor.spSecondDay->setValue(15);
         },
         "FREQ=MONTHLY;BYMONTHDAY=1,15", "15/1/2025 Τετάρτη|1/2/2025 Σάββατο"},
        {QDate(2025, 1, 31), ScheduleEditor::Pattern::LastDay,
         [&] {
             editor.cbEnd->setCurrentIndex(2);
             editor.spCount->setValue(3);
         },
         "FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=3", "31/1/2025 Παρασκευή|28/2/2025 Παρασκευή"},
    };
    for (const auto& c : cases) {
        editor.edStart->setDate(c.start);
        editor.cbEnd->setCurrentIndex(0);
        editor.cbPattern->setCurrentIndex(static_cast<int>(c.pattern));
        c.parameters();
        EXPECT_EQ(editor.edRule->text(), c.rule);
        ASSERT_GE(editor.Preview->count(), 2) << c.rule;
        EXPECT_EQ(editor.Preview->item(0)->text() + u'|' + editor.Preview->item(1)->text(),
                  QString::fromUtf8(c.firstDates));
    }
    // Three times, the start included.
    EXPECT_EQ(editor.Preview->count(), 3);
    editor.cbEnd->setCurrentIndex(0);
    EXPECT_EQ(editor.Preview->count(), ScheduleEditor::kPreviewCount);

    // Moved off weekends and holidays: 1/3/2025 is a Saturday before Clean Monday.
    editor.edStart->setDate(QDate(2025, 2, 1));
    editor.cbPattern->setCurrentIndex(static_cast<int>(ScheduleEditor::Pattern::EveryMonths));
    editor.spDay->setValue(1);
    editor.cbShift->setCurrentIndex(2);
    EXPECT_EQ(editor.Preview->item(1)->text(), "4/3/2025 Τρίτη (αντί 1/3/2025)");
}

TEST_F(ScheduleWindows, SavingAddsAndChangesSchedulesAndKeepsWhatWasHandled)
{
    SchedulesForm form(data, RegionalSettings::greek());
    form.setToday([] { return day("2025-03-15"); });
    form.refresh();
    showWindow(form);
    ScheduleEditor& editor = *form.editor();

    // A name is required: the message says so and nothing is added.
    form.btnSaveClick();
    EXPECT_EQ(dialogs.lastQuestion().message().text, "Δώστε ένα όνομα.");
    EXPECT_TRUE(data.Schedules.empty());

    editor.edName->setText("Ενοίκιο");
    editor.cbCategory->setCurrentIndex(editor.cbCategory->findText("ενοίκιο"));
    editor.edPayment->setText("400,00");
    editor.edStart->setDate(QDate(2025, 1, 1));
    editor.cbPattern->setCurrentIndex(static_cast<int>(ScheduleEditor::Pattern::EveryMonths));
    editor.spDay->setValue(1);
    editor.cbMode->setCurrentIndex(static_cast<int>(ScheduleMode::Auto));
    form.btnSaveClick();
    ASSERT_EQ(data.Schedules.size(), 1u);
    EXPECT_EQ(data.History.undoStep().description, "Νέα προγραμματισμένη κίνηση «Ενοίκιο»");
    const Schedule& rent = data.Schedules[0];
    EXPECT_EQ(rent.name, cp("Ενοίκιο"));
    EXPECT_EQ(rent.catNum, catNum("ενοίκιο"));
    EXPECT_EQ(rent.pliromi, 400);
    EXPECT_FALSE(rent.eispraxi);
    EXPECT_EQ(rent.rule, "FREQ=MONTHLY;BYMONTHDAY=1");
    EXPECT_EQ(rent.mode, ScheduleMode::Auto);
    // Written today with a start in the past: the past is taken to be in the book.
    EXPECT_EQ(rent.handledThrough, day("2025-03-14"));
    EXPECT_EQ(notifier.modified, 1);
    EXPECT_EQ(form.model()->index(0, ScheduleListModel::Next).data().toString(), "1/4/2025");
    EXPECT_EQ(form.model()->index(0, ScheduleListModel::Repeats).data().toString(),
              "Κάθε μήνα στις 1");

    // A new amount keeps the handled dates; a new rule starts from today.
    data.Schedules[0].handledLater = {day("2025-05-01")};
    editor.edPayment->setText("420");
    form.btnSaveClick();
    EXPECT_EQ(data.Schedules[0].pliromi, 420);
    EXPECT_EQ(data.History.undoStep().description, "Αλλαγή προγραμματισμένης κίνησης «Ενοίκιο»");
    EXPECT_EQ(data.Schedules[0].handledLater, std::vector<int32_t>{day("2025-05-01")});
    editor.spDay->setValue(5);
    form.btnSaveClick();
    EXPECT_EQ(data.Schedules[0].rule, "FREQ=MONTHLY;BYMONTHDAY=5");
    EXPECT_TRUE(data.Schedules[0].handledLater.empty());
    EXPECT_EQ(data.Schedules[0].handledThrough, day("2025-03-14"));

    // Delete asks first; No keeps it.
    dialogs.answerButton(QMessageBox::No);
    form.btnDeleteClick();
    EXPECT_EQ(data.Schedules.size(), 1u);
    dialogs.answerButton(QMessageBox::Yes);
    form.btnDeleteClick();
    EXPECT_TRUE(data.Schedules.empty());
    EXPECT_EQ(data.History.undoStep().description, "Διαγραφή προγραμματισμένης κίνησης «Ενοίκιο»");
    EXPECT_EQ(form.lblState->text(), "Νέα προγραμματισμένη κίνηση");
}

} // namespace
