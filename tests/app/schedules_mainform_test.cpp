// The main window and the schedules: what the automatic ones post at opening, the due
// count on the toolbar, and the two windows reached from the menu and the toolbar.
#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "data/Format.h"
#include "platform/Help.h"
#include "platform/ScriptedDialogService.h"
#include "platform/Text.h"
#include "registered_main_window.h"
#include "reports/BudgetRpt.h"
#include "reports/LogRpt.h"
#include "reports/ReportPreview.h"
#include "reports/SigrisisRpt.h"
#include "views/DueListFrm.h"
#include "views/DueListModel.h"
#include "views/SchedulesFrm.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace tamisko;
using namespace Qt::StringLiterals;

namespace {

int32_t day(const char* iso)
{
    return static_cast<int32_t>(parseIsoDate(iso).value());
}

class ScheduledMainForm : public apptest::RegisteredMainWindow
{
public:
    ScheduledMainForm()
    {
        form.setToday([this] { return today; });
    }

    // A book with the rent posted by itself on the 1st and two reminders.
    QString book()
    {
        DataMod writer;
        writer.NewDocument();
        const auto category = [&](const char* name) {
            return writer.CatTable
                .lookup("Category",
                        {Variant::fromString(fromQString(QString::fromUtf8(name)).value())},
                        "CatNum")
                .toInt32();
        };
        Schedule rent;
        rent.name = fromQString(u"Ενοίκιο"_s).value();
        rent.catNum = category("ενοίκιο");
        rent.pliromi = 400;
        rent.start = day("2025-01-01");
        rent.rule = "FREQ=MONTHLY;BYMONTHDAY=1";
        rent.mode = ScheduleMode::Auto;
        rent.handledThrough = day("2025-01-01");
        Schedule phone = rent;
        phone.name = fromQString(u"Τηλέφωνο"_s).value();
        phone.catNum = category("ΟΤΕ");
        phone.mode = ScheduleMode::Remind;
        phone.ahead = 5;
        phone.rule = "FREQ=MONTHLY;BYMONTHDAY=10";
        phone.start = day("2025-01-10");
        phone.handledThrough = day("2025-01-10");
        writer.Schedules = {rent, phone};
        const QString path = dir.filePath(u"βιβλίο.tmk"_s);
        writer.SaveDocument(QFile::encodeName(path).toStdString());
        return path;
    }

    void open(const QString& path)
    {
        dialogs.answerFile(path);
        form.Open->trigger();
        QCoreApplication::sendPostedEvents();
    }

    int32_t today = day("2025-03-06");
};

TEST_F(ScheduledMainForm, OpeningPostsTheAutomaticOnesOnceAndSaysWhat)
{
    EXPECT_FALSE(form.ScheduledMovements->isEnabled());
    EXPECT_TRUE(form.mnuData->actions().contains(form.ScheduledMovements));
    ASSERT_NE(form.btnDue, nullptr);
    EXPECT_EQ(form.btnDue->defaultAction(), form.DueMovements);
    EXPECT_EQ(form.DueMovements->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));

    const QString path = book();
    open(path);
    // February and March: one change, the book modified, the status line naming them.
    EXPECT_EQ(data.LogTable.recordCount(), 2);
    EXPECT_TRUE(form.FMH->Modified());
    EXPECT_EQ(form.statusBar()->currentMessage(),
              u"Καταχωρήθηκαν 2 προγραμματισμένες κινήσεις: Ενοίκιο 1/2/2025, Ενοίκιο 1/3/2025"_s);
    EXPECT_TRUE(form.statusBar()->isVisible() || !form.isVisible());
    // The phone bill of 10/1 is overdue and that of 10/3 five days ahead: no dialog.
    EXPECT_EQ(form.DueMovements->text(), u"2 εκκρε&μείς"_s);
    EXPECT_TRUE(form.DueMovements->isEnabled());
    for (const auto& question : dialogs.questions())
        EXPECT_NE(question.kind, ScriptedDialogService::Kind::Message)
            << question.text.toStdString();

    // Saved and opened again the same day: nothing is posted twice.
    form.Save->trigger();
    open(path);
    EXPECT_EQ(data.LogTable.recordCount(), 2);
    EXPECT_FALSE(form.FMH->Modified());

    // The due list from the toolbar: posting one leaves one.
    form.DueMovements->trigger();
    auto* due = qobject_cast<DueListForm*>(form.documentWindow(DocumentWindow::DueList));
    ASSERT_NE(due, nullptr);
    ASSERT_EQ(due->model()->rowCount(), 2);
    due->btnPostClick();
    EXPECT_EQ(data.LogTable.recordCount(), 3);
    EXPECT_EQ(form.DueMovements->text(), u"1 εκκρε&μής"_s);
    EXPECT_TRUE(form.FMH->Modified());

    form.ScheduledMovements->trigger();
    auto* schedules = qobject_cast<SchedulesForm*>(form.documentWindow(DocumentWindow::Schedules));
    ASSERT_NE(schedules, nullptr);
    // F1 in either window, or on its command, opens the schedules' topic of the help.
    EXPECT_EQ(help::helpContextAt(schedules), SchedulesForm::kHelpContext);
    EXPECT_EQ(help::helpContextAt(due), SchedulesForm::kHelpContext);
    EXPECT_EQ(help::helpContext(form.ScheduledMovements), SchedulesForm::kHelpContext);
    EXPECT_EQ(help::helpContext(form.DueMovements), SchedulesForm::kHelpContext);
}

TEST_F(ScheduledMainForm, TheCountHasRoomForItsLongerBoldText)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const int before = form.btnDue->width(); // "0 εκκρεμείς"
    open(book());
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.DueMovements->text().startsWith(u"2 "_s)); // two due, in bold
    EXPECT_GT(form.btnDue->sizeHint().width(), before);
    EXPECT_GE(form.btnDue->width(), form.btnDue->sizeHint().width());
    EXPECT_LE(form.btnDue->geometry().right(), form.menuBar()->width());
}

} // namespace
