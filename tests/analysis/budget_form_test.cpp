#include "analysis/BalanceCourseFrm.h"
#include "analysis/BudgetFrm.h"
#include "analysis/BudgetModels.h"
#include "analysis/charts/BalanceCourseChart.h"
#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "platform/db/FieldText.h"
#include "platform/OutputFiles.h"
#include "platform/ScriptedDialogService.h"
#include "reports/BudgetRpt.h"
#include "sigrisis_book.h"
#include "widgets/FloatSpinEdit.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

namespace tamisko {
namespace {

using testing::day;
using namespace Qt::StringLiterals;

// Counts the document's changes.
class ModifiedCount final : public DocumentNotifier
{
public:
    void sendDataModified() override { ++count; }
    void postBalanceChanged() override {}
    int count = 0;
};

int32_t categoryNumber(DataMod& data, const char* utf8)
{
    if (!data.CatTable.locate("Category", {Variant::fromString(cp1253::fromUtf8OrThrow(utf8))}))
        throw std::invalid_argument(utf8);
    return data.CatTable.fieldByName("CatNum").asInteger();
}

// March 2026: food 150 in January, 20 in February, 80 in March less a refund of 30;
// salary 1000 at the end of January.
class BudgetWindows : public ::testing::Test
{
protected:
    BudgetWindows()
    {
        db::setFormatSettings(RegionalSettings::greek());
        book.data.setNotifier(&modified);
        book.add(day(2026, 1, 5), "τρόφιμα", std::nullopt, 150);
        book.add(day(2026, 2, 10), "τρόφιμα", std::nullopt, 20);
        book.add(day(2026, 3, 3), "τρόφιμα", std::nullopt, 80);
        book.add(day(2026, 3, 9), "τρόφιμα", 30, std::nullopt);
        book.add(day(2026, 1, 31), "μισθός", 1000, std::nullopt);
        modified.count = 0;
        food = categoryNumber(book.data, "τρόφιμα");
        salary = categoryNumber(book.data, "μισθός");
    }

    BudgetForm& budgetForm()
    {
        if (!budget_) {
            budget_ = std::make_unique<BudgetForm>(book.data, report);
            budget_->setToday([] { return static_cast<int32_t>(day(2026, 3, 15)); });
            budget_->resize(900, 600);
            budget_->show();
            budget_->showMonth(Month::of(2026, 3));
        }
        return *budget_;
    }

    void chooseCategory(const char* utf8)
    {
        QComboBox& combo = *budgetForm().cbCategory;
        combo.setCurrentIndex(combo.findText(QString::fromUtf8(utf8)));
        ASSERT_GE(combo.currentIndex(), 0) << utf8;
    }

    QString cell(int row, int column) const
    {
        const BudgetViewModel& model = budget_->viewModel();
        return model.data(model.index(row, column)).toString();
    }

    testing::Book book;
    ModifiedCount modified;
    testing::RecordingViewer viewer;
    BudgetReport report{viewer};
    ScriptedDialogService dialogs;
    ScopedDialogService scope{dialogs};
    int32_t food = 0;
    int32_t salary = 0;
    std::unique_ptr<BudgetForm> budget_;
};

TEST_F(BudgetWindows, LinesAreAddedChangedAndDeletedAndTheMonthFollows)
{
    BudgetForm& form = budgetForm();
    EXPECT_EQ(form.viewModel().rowCount(), 0);

    chooseCategory("τρόφιμα");
    form.cbFromMonth->setCurrentIndex(0);
    form.edFromYear->setValue(2026);
    form.edMonthly->setValue(100);
    form.cbCarry->setChecked(true);
    form.btnAdd->click();
    ASSERT_EQ(book.data.Budgets.size(), 1u);
    EXPECT_EQ(book.data.Budgets[0], (BudgetLine{food, BudgetKind::Payments, Month::of(2026, 1),
                                                BudgetAmounts::monthly(10000), true}));
    EXPECT_EQ(modified.count, 1);
    EXPECT_EQ(book.data.History.undoStep().description, "Νέα γραμμή προϋπολογισμού «τρόφιμα»");

    // The line's row, then the two totals; figures in the regional format.
    ASSERT_EQ(form.viewModel().rowCount(), 3);
    EXPECT_EQ(cell(0, BudgetViewModel::CategoryColumn), u"τρόφιμα"_s);
    EXPECT_EQ(cell(0, BudgetViewModel::CarriedColumn), u"30,00"_s);
    EXPECT_EQ(cell(0, BudgetViewModel::ActualColumn), u"50,00"_s);
    EXPECT_EQ(cell(0, BudgetViewModel::RemainingColumn), u"80,00"_s);
    EXPECT_EQ(cell(1, BudgetViewModel::CategoryColumn), u"Σύνολο πληρωμών"_s);
    EXPECT_FALSE(form.viewModel().isOverBudget(0));

    // Another line for the same category is refused with the reason.
    form.btnAdd->click();
    EXPECT_EQ(book.data.Budgets.size(), 1u);
    ASSERT_EQ(dialogs.questions().size(), 1u);
    EXPECT_EQ(dialogs.questions()[0].message().text,
              u"Η κατηγορία έχει ήδη γραμμή προϋπολογισμού."_s);

    // Changed to 40 a month without carry-over: March is overspent, in the error colour.
    form.LinesGrid->setCurrentIndex(form.LinesGrid->model()->index(0, 0));
    form.edMonthly->setValue(40);
    form.cbCarry->setChecked(false);
    form.btnChange->click();
    EXPECT_EQ(book.data.Budgets[0].amounts.forMonth(3), 4000);
    EXPECT_EQ(book.data.History.undoStep().description, "Αλλαγή γραμμής προϋπολογισμού «τρόφιμα»");
    EXPECT_EQ(cell(0, BudgetViewModel::RemainingColumn), u"-10,00"_s);
    EXPECT_TRUE(form.viewModel().isOverBudget(0));
    const BudgetViewModel& model = form.viewModel();
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(),
              BudgetViewModel::kErrorColour);
    EXPECT_EQ(modified.count, 2);

    // Deleting asks first; No keeps the line, Yes deletes it.
    dialogs.answerButton(QMessageBox::No);
    form.btnDelete->click();
    EXPECT_EQ(book.data.Budgets.size(), 1u);
    dialogs.answerButton(QMessageBox::Yes);
    form.btnDelete->click();
    EXPECT_TRUE(book.data.Budgets.empty());
    EXPECT_EQ(book.data.History.undoStep().description,
              "Διαγραφή γραμμής προϋπολογισμού «τρόφιμα»");
    EXPECT_EQ(form.viewModel().rowCount(), 0);
    EXPECT_EQ(modified.count, 3);
}

TEST_F(BudgetWindows, HistoryFillsTheAmounts)
{
    book.add(day(2025, 6, 1), "τρόφιμα", std::nullopt, 60);
    BudgetForm& form = budgetForm();
    chooseCategory("τρόφιμα");
    // The twelve whole months before March 2026: 60 + 150 + 20 = 230, 19,17 a month.
    form.itemAverage->trigger();
    EXPECT_TRUE(form.rbMonthly->isChecked());
    EXPECT_DOUBLE_EQ(form.edMonthly->value(), 19.17);
    // The same months of 2025: only June.
    form.itemLastYear->trigger();
    EXPECT_TRUE(form.rbByMonth->isChecked());
    EXPECT_DOUBLE_EQ(form.edMonths[5]->value(), 60);
    EXPECT_DOUBLE_EQ(form.edMonths[0]->value(), 0);
    // Received rather than spent: nothing to expect.
    form.cbKind->setCurrentIndex(1);
    form.itemAverage->trigger();
    EXPECT_DOUBLE_EQ(form.edMonthly->value(), 0);
}

TEST_F(BudgetWindows, TheYearSumsItsMonthsAndPrintsAndCopies)
{
    book.data.Budgets = {
        {food, BudgetKind::Payments, Month::of(2026, 1), BudgetAmounts::monthly(10000), true},
        {salary, BudgetKind::Receipts, Month::of(2026, 1), BudgetAmounts::monthly(90000), false}};
    BudgetForm& form = budgetForm();
    form.rbYear->setChecked(true);
    EXPECT_EQ(form.periodText(), u"Έτος 2026"_s);
    EXPECT_EQ(cell(0, BudgetViewModel::BudgetColumn), u"1.200,00"_s);
    EXPECT_EQ(cell(0, BudgetViewModel::ActualColumn), u"220,00"_s);
    EXPECT_EQ(cell(1, BudgetViewModel::RemainingColumn), u"9.800,00"_s);
    EXPECT_EQ(cell(3, BudgetViewModel::CategoryColumn), u"Σύνολο εισπράξεων"_s);

    form.itemPreview->trigger();
    ASSERT_EQ(viewer.shown.size(), 1u);
    EXPECT_EQ(viewer.titles[0], u"Προϋπολογισμός"_s);
    QStringList texts;
    int bars = 0;
    for (const report::Page& page : viewer.shown[0].pages) {
        for (const report::PlacedBand& band : page.bands) {
            for (const report::PlacedItem& item : band.items) {
                texts << item.text;
                bars += item.barShare ? 1 : 0;
            }
        }
    }
    EXPECT_TRUE(texts.contains(u"Έτος 2026"_s));
    EXPECT_TRUE(texts.contains(u"1.200,00"_s));
    EXPECT_TRUE(texts.contains(u"Σύνολο εισπράξεων"_s));
    EXPECT_EQ(bars, 4); // two lines and two totals

    form.itemCopy->trigger();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(u"Κατηγορία\tΕίδος\tΠροϋπολογισμός"_s)) << copied.toStdString();
    EXPECT_TRUE(copied.contains(u"τρόφιμα\tΠληρωμές\t1200"_s)) << copied.toStdString();
}

// An export of a protected book warns once per window that the file is not encrypted, and
// the file is its owner's only.
TEST_F(BudgetWindows, TheExportOfAProtectedBookWarnsOnceAndIsTheOwnersOnly)
{
    book.data.Budgets = {
        {food, BudgetKind::Payments, Month::of(2026, 1), BudgetAmounts::monthly(10000), true}};
    book.data.setPassword("κλειδί", ProtectionForm::Legacy);
    setProtectedDocumentTest(
        [this] { return book.data.protectionForm() != ProtectionForm::Plain; });
    BudgetForm& form = budgetForm();
    QTemporaryDir dir;
    dialogs.answerFile(dir.filePath("a.txt"));
    dialogs.answerFile(dir.filePath("b.txt"));
    form.itemExport->trigger();
    form.itemExport->trigger();
    setProtectedDocumentTest({});

    int warnings = 0;
    for (const auto& question : dialogs.questions()) {
        if (question.kind != ScriptedDialogService::Kind::Message)
            continue;
        ++warnings;
        EXPECT_EQ(question.message().icon, QMessageBox::Warning);
        EXPECT_TRUE(question.text.contains(u"δεν είναι κρυπτογραφημένο"_s));
    }
    EXPECT_EQ(warnings, 1);
    for (const char* name : {"a.txt", "b.txt"}) {
        EXPECT_EQ(QFile::permissions(dir.filePath(name)),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << name;
    }
}

TEST_F(BudgetWindows, TheBalanceCourseNamesTheLowestMonthAhead)
{
    book.data.Budgets = {
        {food, BudgetKind::Payments, Month::of(2026, 1), BudgetAmounts::monthly(20000), false}};
    BalanceCourseForm form(book.data);
    form.setToday([] { return static_cast<int32_t>(day(2026, 3, 15)); });
    form.resize(800, 500);
    form.show();

    // 780 at the end of March less the 150 left of March's food, then 200 a month.
    ASSERT_EQ(form.course().past.size(), 12u);
    ASSERT_EQ(form.course().ahead.size(), 12u);
    EXPECT_EQ(form.course().past.back().balance, 83000); // February
    EXPECT_EQ(form.course().ahead.front().balance, 78000 - 15000);
    EXPECT_EQ(form.lblLowest->text(), u"Χαμηλότερο υπόλοιπο: Φεβρουάριος 2027, -1.570,00 €"_s);
    EXPECT_EQ(form.Chart->behindSeries()->count(), 12);
    EXPECT_EQ(form.Chart->aheadSeries()->count(), 13); // from the last month behind on
    ASSERT_EQ(form.Chart->lowestMark()->count(), 1);
    EXPECT_EQ(form.Chart->lowestMark()->at(0).y(), -1570.0);

    // The balances are marked in the regional format, thousands grouped.
    const auto vertical = form.Chart->chart()->axes(Qt::Vertical);
    ASSERT_EQ(vertical.size(), 1);
    auto* balanceAxis = qobject_cast<QCategoryAxis*>(vertical.front());
    ASSERT_NE(balanceAxis, nullptr);
    const QStringList marks = balanceAxis->categoriesLabels();
    EXPECT_TRUE(marks.contains(u"-1.000"_s)) << marks.join(u' ').toStdString();
    EXPECT_TRUE(marks.contains(u"0"_s)) << marks.join(u' ').toStdString();
    EXPECT_LE(balanceAxis->min(), -1570.0);
    EXPECT_GE(balanceAxis->max(), 830.0);
}

} // namespace
} // namespace tamisko
