// Undo and redo in the program: Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z from the windows of the
// book, the Δεδομένα menu naming the steps, and the "Ιστορικό αλλαγών" window.
#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "platform/Dates.h"
#include "reports/BudgetRpt.h"
#include "reports/LogRpt.h"
#include "reports/ReportPreview.h"
#include "reports/SigrisisRpt.h"
#include "views/HistoryFrm.h"
#include "views/kinisi_fixture.h"
#include "views/KinisiFrm.h"
#include "widgets/DotMatrixDisplay.h"

#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>

static void initResources()
{
    Q_INIT_RESOURCE(tamisko);
}

using namespace tamisko;
using namespace tamisko::viewtest;

namespace {

struct NoViewer final : report::ReportViewer
{
    void show(const report::ReportLayout&, const QString&) override {}
};

class UndoKeys : public ::testing::Test
{
protected:
    UndoKeys()
    {
        initResources();
        mainForm.FMH->ProfileDir = dir.path() + u'/';
        mainForm.Placement.setIniFileName(dir.filePath(QStringLiteral("placement.ini")));
        mainForm.setDataModule(data);
        registerDocumentWindows(mainForm, data, logReport, sigrisisReport, budgetReport);
        mainForm.show();
        mainForm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mainForm));
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(focused() ? focused() : &mainForm, key, modifiers);
        QCoreApplication::processEvents();
    }
    static void type(const QString& text)
    {
        for (const QChar ch : text) {
            const auto key = Qt::Key(ch.toUpper().unicode());
            QTest::sendKeyEvent(QTest::KeyAction::Press, focused(), key, QString(ch), {});
            QTest::sendKeyEvent(QTest::KeyAction::Release, focused(), key, QString(ch), {});
        }
    }
    // F10, then the fields with Enter after each; OK to the question.
    void typeMovement(const QString& category, const char* payment, const QString& description)
    {
        press(Qt::Key_F10);
        type(category);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QTest::keyClicks(focused(), payment);
        press(Qt::Key_Return);
        type(description);
        dialogs.answerButton(QMessageBox::Ok);
        press(Qt::Key_Return);
    }
    QString display() const { return mainForm.LCD->lines().value(0).trimmed(); }
    QString status() const { return mainForm.statusBar()->currentMessage(); }
    QString today() const
    {
        const QDate date = QDate::currentDate();
        return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
    }
    HistoryForm* historyWindow() const
    {
        return qobject_cast<HistoryForm*>(mainForm.documentWindow(DocumentWindow::History));
    }

    QTemporaryDir dir;
    ScriptedDialogService dialogs;
    ScopedDialogService installed{dialogs};
    DataMod data;
    MainForm mainForm{RegionalSettings::greek()};
    NoViewer viewer;
    LogReport logReport{viewer};
    SigrisisReport sigrisisReport{viewer};
    BudgetReport budgetReport{viewer};
};

TEST_F(UndoKeys, TheDataMenuNamesTheStepsAndDisablesWhatCannotBeDone)
{
    const QList<QAction*> items = mainForm.mnuData->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[items.size() - 3], mainForm.UndoAction);
    EXPECT_EQ(items[items.size() - 2], mainForm.RedoAction);
    EXPECT_EQ(items[items.size() - 1], mainForm.ChangeHistory);
    EXPECT_FALSE(mainForm.ChangeHistory->isEnabled()); // no book yet

    mainForm.NewExecute();
    EXPECT_TRUE(mainForm.ChangeHistory->isEnabled());
    EXPECT_FALSE(mainForm.UndoAction->isEnabled());
    EXPECT_EQ(mainForm.UndoAction->text(), QStringLiteral("&Αναίρεση"));
    typeMovement(QStringLiteral("ΔΕΗ"), "45,20", QStringLiteral("ρεύμα"));
    EXPECT_TRUE(mainForm.UndoAction->isEnabled());
    EXPECT_EQ(mainForm.UndoAction->text(),
              QStringLiteral("&Αναίρεση: Νέα κίνηση %1 ΔΕΗ 45,20").arg(today()));
    EXPECT_FALSE(mainForm.RedoAction->isEnabled());
    mainForm.UndoAction->trigger();
    EXPECT_FALSE(mainForm.UndoAction->isEnabled());
    EXPECT_EQ(mainForm.RedoAction->text(),
              QStringLiteral("Επανά&ληψη: Νέα κίνηση %1 ΔΕΗ 45,20").arg(today()));

    // A book open for reading shows its history but changes nothing.
    mainForm.FMH->setReadOnly(true);
    mainForm.FMHNewFormCaption(QStringLiteral("book.tmk"));
    EXPECT_FALSE(mainForm.RedoAction->isEnabled());
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(data.LogTable.recordCount(), 0);
}

// From the table window, as from the entry window: each key takes its step and says so,
// the balance follows and the grid goes to the movement restored.
TEST_F(UndoKeys, CtrlZAndCtrlYTakeTheStepsFromTheWindowsOfTheBook)
{
    mainForm.NewExecute();
    typeMovement(QStringLiteral("τρό"), "12", QStringLiteral("ψωμί"));
    typeMovement(QStringLiteral("ΔΕΗ"), "45,20", QStringLiteral("ρεύμα"));
    ASSERT_EQ(data.LogTable.recordCount(), 2);
    press(Qt::Key_F6); // the table window
    data.LogTable.first();
    mainForm.FMH->setModified(false);

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data.LogTable.recordCount(), 1);
    EXPECT_EQ(status(), QStringLiteral("Αναιρέθηκε: Νέα κίνηση %1 ΔΕΗ 45,20").arg(today()));
    EXPECT_EQ(display(), QStringLiteral("-12,00"));
    EXPECT_TRUE(mainForm.FMH->Modified());

    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(data.LogTable.recordCount(), 2);
    EXPECT_EQ(data.LogTable.fieldByName("Perigrafi").asString(), cp("ρεύμα"));
    EXPECT_EQ(display(), QStringLiteral("-57,20"));

    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data.LogTable.recordCount(), 0);
    press(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(data.LogTable.recordCount(), 1);
    EXPECT_EQ(status(), QStringLiteral("Επαναλήφθηκε: Νέα κίνηση %1 τρόφιμα 12,00").arg(today()));
}

// Setting and removing the password are steps: Ctrl+Z and Ctrl+Y put the protection back
// as this session had it. Once the book is opened again, a password that the history does
// not keep cannot come back, and the program says so.
TEST_F(UndoKeys, ThePasswordIsAStepOfTheHistory)
{
    mainForm.NewExecute();
    typeMovement(QStringLiteral("τρό"), "12", QStringLiteral("ψωμί"));
    dialogs.answerNewPassword("kleidi", false);
    mainForm.Password->trigger();
    EXPECT_EQ(mainForm.UndoAction->text(), QStringLiteral("&Αναίρεση: Ορισμός κωδικού"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data.protectionForm(), ProtectionForm::Plain);
    EXPECT_EQ(status(), QStringLiteral("Αναιρέθηκε: Ορισμός κωδικού"));
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(data.DocumentPassword, "kleidi");
    EXPECT_EQ(data.protectionForm(), ProtectionForm::Modern);
    EXPECT_EQ(data.LogTable.recordCount(), 1);

    dialogs.answerNewPassword("", false);
    mainForm.Password->trigger();
    EXPECT_EQ(mainForm.UndoAction->text(), QStringLiteral("&Αναίρεση: Αφαίρεση κωδικού"));
    const QString book = dir.filePath(QStringLiteral("book.tmk"));
    dialogs.answerFile(book);
    mainForm.SaveAs->trigger();
    ASSERT_FALSE(mainForm.FMH->Modified());

    dialogs.answerFile(book);
    mainForm.Open->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(mainForm.UndoAction->text(), QStringLiteral("&Αναίρεση: Αφαίρεση κωδικού"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data.protectionForm(), ProtectionForm::Plain);
    EXPECT_EQ(mainForm.UndoAction->text(), QStringLiteral("&Αναίρεση: Ορισμός κωδικού"));
    const auto& told = dialogs.lastQuestion().message();
    EXPECT_EQ(told.icon, QMessageBox::Information);
    EXPECT_TRUE(told.text.startsWith(QStringLiteral("Αφαίρεση κωδικού\n")));
    EXPECT_TRUE(told.text.contains(QStringLiteral("χωρίς κωδικό"))) << told.text.toStdString();
}

TEST_F(UndoKeys, AFieldBeingEditedKeepsTheKeys)
{
    mainForm.NewExecute();
    typeMovement(QStringLiteral("τρό"), "12", QStringLiteral("ψωμί"));
    press(Qt::Key_F10);
    type(QStringLiteral("ΔΕΗ"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data.LogTable.state(), DataSetState::Insert);
    EXPECT_EQ(data.History.position(), 1u);
    EXPECT_TRUE(status().isEmpty());
}

TEST_F(UndoKeys, TheHistoryWindowGoesToAChosenStepAndClears)
{
    mainForm.NewExecute();
    typeMovement(QStringLiteral("τρό"), "12", QStringLiteral("ψωμί"));
    typeMovement(QStringLiteral("ΔΕΗ"), "45,20", QStringLiteral("ρεύμα"));
    mainForm.ChangeHistory->trigger();
    HistoryForm* window = historyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ιστορικό αλλαγών"));
    EXPECT_TRUE(window->lblNote->text().contains(QStringLiteral("κινήσεις που διαγράφηκαν")));
    ASSERT_EQ(window->Steps->rowCount(), 3);
    EXPECT_EQ(window->Steps->currentRow(), 2);
    EXPECT_EQ(window->Steps->index(2, HistoryModel::Description).data().toString(),
              QStringLiteral("Νέα κίνηση %1 ΔΕΗ 45,20").arg(today()));
    EXPECT_EQ(window->Steps->index(2, HistoryModel::Current).data().toString(),
              QStringLiteral("►"));

    EXPECT_TRUE(window->goToRow(0));
    EXPECT_EQ(data.LogTable.recordCount(), 0);
    EXPECT_EQ(window->Steps->currentRow(), 0);
    EXPECT_EQ(status(), QStringLiteral("Αναιρέθηκε: Νέα κίνηση %1 τρόφιμα 12,00").arg(today()));
    EXPECT_TRUE(window->goToRow(2));
    EXPECT_EQ(data.LogTable.recordCount(), 2);

    // The keys work in the history window too.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->StepList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data.LogTable.recordCount(), 1);

    dialogs.answerButton(QMessageBox::Yes);
    window->btnClear->click();
    EXPECT_TRUE(data.History.empty());
    EXPECT_EQ(window->Steps->rowCount(), 1);
    EXPECT_FALSE(mainForm.UndoAction->isEnabled());
    EXPECT_FALSE(mainForm.RedoAction->isEnabled());
    EXPECT_EQ(data.LogTable.recordCount(), 1);
}

} // namespace
