// "Προϋπολογισμός" and "Πορεία υπολοίπου" in the main window's Δεδομένα menu: reached from
// the keyboard once a book is open, and a change of the budget marks the book modified.
#include "analysis/BalanceCourseFrm.h"
#include "analysis/BudgetFrm.h"
#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "platform/Help.h"
#include "platform/ScriptedDialogService.h"
#include "registered_main_window.h"
#include "reports/BudgetRpt.h"
#include "reports/LogRpt.h"
#include "reports/ReportPreview.h"
#include "reports/SigrisisRpt.h"
#include "widgets/FloatSpinEdit.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tamisko;
using namespace Qt::StringLiterals;

namespace {

class BudgetMenu : public apptest::RegisteredMainWindow
{};

TEST_F(BudgetMenu, TheWindowsOpenFromTheKeyboardAndAChangeModifiesTheBook)
{
    const QList<QAction*> items = form.mnuData->actions();
    EXPECT_TRUE(items.contains(form.Budget));
    EXPECT_TRUE(items.contains(form.BalanceCourse));
    EXPECT_EQ(form.Budget->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(form.BalanceCourse->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_FALSE(form.Budget->isEnabled());
    EXPECT_FALSE(form.BalanceCourse->isEnabled());

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.New->trigger();
    EXPECT_FALSE(form.FMH->Modified());

    QTest::keyClick(&form, Qt::Key_F11);
    auto* budget = qobject_cast<BudgetForm*>(form.documentWindow(DocumentWindow::Budget));
    ASSERT_NE(budget, nullptr);
    EXPECT_TRUE(budget->isVisible());
    EXPECT_EQ(budget->parentWidget(), form.clientArea());
    // F1 in the window, or on its menu item, opens its topic of the help.
    EXPECT_EQ(help::helpContextAt(budget->cbCategory), BudgetForm::kHelpContext);
    EXPECT_EQ(help::helpContext(form.Budget), BudgetForm::kHelpContext);

    budget->cbCategory->setCurrentIndex(0);
    budget->edMonthly->setValue(50);
    budget->btnAdd->click();
    EXPECT_EQ(data.Budgets.size(), 1u);
    EXPECT_TRUE(form.FMH->Modified());

    QTest::keyClick(&form, Qt::Key_F12);
    auto* course =
        qobject_cast<BalanceCourseForm*>(form.documentWindow(DocumentWindow::BalanceCourse));
    ASSERT_NE(course, nullptr);
    EXPECT_TRUE(course->isVisible());
    EXPECT_FALSE(budget->isVisible());
    EXPECT_EQ(help::helpContextAt(course), BalanceCourseForm::kHelpContext);
    EXPECT_EQ(help::helpContext(form.BalanceCourse), BalanceCourseForm::kHelpContext);
    EXPECT_EQ(course->course().ahead.size(), 12u);
}

} // namespace
