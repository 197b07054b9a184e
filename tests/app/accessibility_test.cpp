#include "analysis/BudgetFrm.h"
#include "analysis/charts/ChartReading.h"
#include "analysis/diaxFrm.h"
#include "analysis/PeriodFrm.h"
#include "analysis/SigrisisFrm.h"
#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "app/PasswordEntryFrm.h"
#include "app/PasswordNewFrm.h"
#include "app/QtDialogService.h"
#include "data/DataMdl.h"
#include "platform/Child.h"
#include "platform/db/DBGrid.h"
#include "platform/LayoutMnemonics.h"
#include "platform/ProfileFile.h"
#include "platform/ScriptedDialogService.h"
#include "reports/BudgetRpt.h"
#include "reports/LogRpt.h"
#include "reports/ReportPreview.h"
#include "reports/SigrisisRpt.h"
#include "sample_program.h"
#include "views/FilterFrm.h"
#include "widgets/AboutFrm.h"
#include "widgets/DotMatrixDisplay.h"
#include "widgets/EuroFrm.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace tamisko;
using namespace Qt::StringLiterals;

namespace {

QString accessibleName(QObject* object)
{
    QAccessibleInterface* const face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// "QLineEdit edVal in EuroForm": where an unnamed control sits.
std::string describe(const QWidget* widget)
{
    QString where;
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty()) {
            where = w->objectName();
            break;
        }
    }
    return (QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName() +
            u" in "_s + where)
        .toStdString();
}

// Every control of the window that Tab reaches, as a screen reader sees it.
std::vector<std::string> unnamedFocusableControls(QWidget& window)
{
    std::vector<std::string> unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        // An editable combo box's text field is a control of its own to a screen reader.
        const auto* const combo = qobject_cast<QComboBox*>(widget->parentWidget());
        if (combo && combo->lineEdit() == widget) {
            if (accessibleName(widget).trimmed().isEmpty())
                unnamed.push_back(describe(widget));
            continue;
        }
        // The text field inside a spin box is read as the spin box.
        if (widget->focusProxy())
            widget = widget->focusProxy();
        if (accessibleName(widget).trimmed().isEmpty())
            unnamed.push_back(describe(widget));
    }
    return unnamed;
}

// The program as it starts, on a copy of the sample book, with every window it registers.
class Accessibility : public ::testing::Test, protected apptest::SampleProgram
{
protected:
    Accessibility()
    {
        form.show();
        openSample();
    }
};

TEST_F(Accessibility, EveryFocusableControlOfEveryWindowHasAName)
{
    const std::pair<const char*, QAction*> commands[] = {
        {"main window", nullptr},
        {"Κινήσεις", form.Kinisis},
        {"Πίνακας", form.Pinakas},
        {"Κατηγορίες", form.Categories},
        {"Συγκρίσεις", form.Sigrisis},
        {"Διαχρονικά", form.Diaxronika},
        {"Ευρώ Κομπιούτερ", form.EuroComputer},
        {"Εισαγωγή", form.ImportMovements},
        {"Προϋπολογισμός", form.Budget},
        {"Πορεία υπολοίπου", form.BalanceCourse},
        {"Προγραμματισμένες κινήσεις", form.ScheduledMovements},
        {"Αναζήτηση", form.Find},
    };
    for (const auto& [window, command] : commands) {
        if (command)
            command->trigger();
        QCoreApplication::processEvents();
        for (QWidget* top : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&euro)}) {
            for (const std::string& control : unnamedFocusableControls(*top))
                ADD_FAILURE() << window << ": no accessible name for " << control;
        }
    }
    // The budget's second page, and the history in a window of its own.
    form.Budget->trigger();
    auto* const budget = qobject_cast<BudgetForm*>(form.documentWindow(DocumentWindow::Budget));
    ASSERT_NE(budget, nullptr);
    budget->PageControl->setCurrentIndex(1);
    form.ChangeHistory->trigger();
    QCoreApplication::processEvents();
    QWidget* const history = form.documentWindow(DocumentWindow::History);
    ASSERT_NE(history, nullptr);
    for (QWidget* top : {static_cast<QWidget*>(&form), history}) {
        for (const std::string& control : unnamedFocusableControls(*top))
            ADD_FAILURE() << "budget lines, history: no accessible name for " << control;
    }
}

// A caption with a mnemonic shows it underlined and moves the focus to its control; one
// without a control to go to would show the '&' itself.
TEST_F(Accessibility, EveryCaptionWithAMnemonicLeadsToAControl)
{
    for (QAction* command :
         {form.Kinisis, form.Pinakas, form.Categories, form.Sigrisis, form.Diaxronika, form.Budget,
          form.BalanceCourse, form.ScheduledMovements, form.ImportMovements, form.EuroComputer})
        command->trigger();
    QCoreApplication::processEvents();
    for (QWidget* top : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&euro)}) {
        for (const QLabel* label : top->findChildren<QLabel*>()) {
            if (label->textFormat() != Qt::RichText && !mnemonicOf(label->text()).isNull()) {
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
            }
        }
    }
}

TEST_F(Accessibility, ADocumentWindowBroughtToTheFrontIsNamedByItsTitle)
{
    for (QAction* command : {form.Kinisis, form.Pinakas, form.Categories, form.Sigrisis,
                             form.Diaxronika, form.Kinisis}) {
        command->trigger();
        ChildForm* window = nullptr;
        for (QWidget* w = form.focusWidget(); w && !window; w = w->parentWidget())
            window = qobject_cast<ChildForm*>(w);
        ASSERT_NE(window, nullptr) << command->text().toStdString();
        EXPECT_FALSE(accessibleName(window).isEmpty()) << command->text().toStdString();
        if (!window->windowTitle().isEmpty()) {
            EXPECT_EQ(accessibleName(window), window->windowTitle());
        }
    }
}

TEST_F(Accessibility, TabLeavesEveryGrid)
{
    for (QAction* command :
         {form.Pinakas, form.Categories, form.Sigrisis, form.Diaxronika, form.ImportMovements}) {
        command->trigger();
        QCoreApplication::processEvents();
        for (QAbstractItemView* grid : form.findChildren<QAbstractItemView*>()) {
            if (!grid->isVisible() || !(grid->focusPolicy() & Qt::TabFocus))
                continue;
            for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
                grid->setFocus();
                ASSERT_EQ(form.focusWidget(), grid);
                QTest::keyClick(grid, Qt::Key_Tab, modifiers);
                EXPECT_NE(form.focusWidget(), grid)
                    << command->text().toStdString() << ": " << describe(grid)
                    << (modifiers ? " keeps Shift+Tab" : " keeps Tab");
            }
        }
    }
}

TEST_F(Accessibility, TheToolbarsAreNamedInGreek)
{
    for (QToolBar* toolbar : form.findChildren<QToolBar*>()) {
        const QString name = accessibleName(toolbar);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_NE(name, toolbar->objectName());
    }
}

TEST_F(Accessibility, TheBalanceIsReadWithItsWordAndCurrency)
{
    QAccessibleInterface* const display = QAccessible::queryAccessibleInterface(form.LCD);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->role(), QAccessible::StaticText);
    const QString name = display->text(QAccessible::Name);
    EXPECT_TRUE(name.startsWith(u"Υπόλοιπο "_s)) << name.toStdString();
    EXPECT_TRUE(name.endsWith(u" €"_s)) << name.toStdString();

    // The display shows "-46332,88"; a screen reader reads the amount grouped.
    for (const auto& [balance, expected] :
         {std::pair{-46332.88L, u"Υπόλοιπο −46.332,88 €"_s}, std::pair{0.0L, u"Υπόλοιπο 0,00 €"_s},
          std::pair{1234567.5L, u"Υπόλοιπο 1.234.567,50 €"_s}}) {
        form.ShowBalance(balance);
        EXPECT_EQ(display->text(QAccessible::Name), expected);
    }
}

TEST_F(Accessibility, TheAboutWindowNamesItsControls)
{
    AboutForm about(&form);
    about.show();
    for (const std::string& control : unnamedFocusableControls(about))
        ADD_FAILURE() << "About: no accessible name for " << control;
}

// Every chart of the program, once it has figures to show, is a table of them with a
// sentence about them: a chart a screen reader finds empty fails.
TEST_F(Accessibility, EveryChartIsReadAsATableOfItsFigures)
{
    form.Sigrisis->trigger();
    form.findChild<SigrisisForm*>()->btnOK->click();
    form.Diaxronika->trigger();
    form.findChild<DiaxForm*>()->btnOK->click();
    form.BalanceCourse->trigger();
    QCoreApplication::processEvents();

    int charts = 0;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (!dynamic_cast<ReadableChart*>(widget))
            continue;
        ++charts;
        const std::string where = describe(widget);
        QAccessibleInterface* const face = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(face, nullptr) << where;
        QAccessibleTableInterface* const table = face->tableInterface();
        ASSERT_NE(table, nullptr) << where;
        EXPECT_GT(table->rowCount(), 0) << where << ": no figures";
        EXPECT_EQ(table->columnCount(), 3) << where;
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << where;
        const QString summary = face->text(QAccessible::Description);
        EXPECT_TRUE(summary.endsWith(u'.')) << where << ": " << summary.toStdString();
        for (int row = 0; row < table->rowCount(); ++row) {
            EXPECT_FALSE(table->cellAt(row, 0)->text(QAccessible::Name).isEmpty()) << where;
            EXPECT_FALSE(table->cellAt(row, 1)->text(QAccessible::Name).isEmpty()) << where;
        }
    }
    EXPECT_EQ(charts, 4); // two pies, the bars, the balance's course
}

// The comparison grid reads as it shows ("95,2%"), never a raw double, and names every
// column in full, once.
TEST_F(Accessibility, TheComparisonGridReadsItsCellsAsShownAndItsColumnsInFull)
{
    form.Sigrisis->trigger();
    auto* const comparison = form.findChild<SigrisisForm*>();
    comparison->btnOK->click();
    DBGrid* const grid = comparison->ResultsGrid;
    QAccessibleTableInterface* const table =
        QAccessible::queryAccessibleInterface(grid)->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->rowCount(), 0);
    QSet<QString> names;
    for (int column = 0; column < table->columnCount(); ++column) {
        for (int row = 0; row < std::min(table->rowCount(), 5); ++row) {
            const QString read = table->cellAt(row, column)->text(QAccessible::Name);
            EXPECT_EQ(read, grid->model()->index(row, column).data().toString());
            // At most two decimals: "0,0573394..." would be the raw number.
            EXPECT_FALSE(read.contains(QRegularExpression(u"\\d[.,]\\d{3}"_s)))
                << read.toStdString();
        }
        const QList<QAccessibleInterface*> header =
            table->cellAt(0, column)->tableCellInterface()->columnHeaderCells();
        ASSERT_EQ(header.size(), 1);
        const QString name = header.front()->text(QAccessible::Name);
        EXPECT_FALSE(name.endsWith(u'.') || name == u"%"_s) << name.toStdString();
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
    }
    EXPECT_TRUE(names.contains(u"Ποσοστό εισπράξεων"_s));
}

// Every command of every menu has a mnemonic a letter key types in either layout, each key
// once in its menu; the main window's windows do not take the menu bar's keys.
TEST_F(Accessibility, EveryMenuHasAMnemonicPerCommandOneKeyEach)
{
    for (QAction* command :
         {form.Kinisis, form.Pinakas, form.Categories, form.Sigrisis, form.Diaxronika, form.Budget,
          form.BalanceCourse, form.ImportMovements})
        command->trigger();
    QCoreApplication::processEvents();

    std::vector<std::pair<QString, QList<QAction*>>> menus = {
        {u"menu bar"_s, form.menuBar()->actions()}};
    for (QMenu* menu : form.findChildren<QMenu*>())
        menus.emplace_back(menu->title().isEmpty() ? menu->parent()->objectName() : menu->title(),
                           menu->actions());
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (widget->contextMenuPolicy() == Qt::ActionsContextMenu)
            menus.emplace_back(widget->objectName() + u" context menu"_s, widget->actions());
    }
    ASSERT_GT(menus.size(), 8u);
    for (const auto& [menu, actions] : menus) {
        QSet<QChar> keys;
        for (QAction* action : actions) {
            if (action->isSeparator() || !action->isVisible() || action->text().isEmpty())
                continue;
            const std::string what = (menu + u": "_s + action->text()).toStdString();
            const QChar key = mnemonicKey(mnemonicOf(action->text()));
            if (key.isNull()) {
                ADD_FAILURE() << what << ": no mnemonic a key types";
                continue;
            }
            EXPECT_FALSE(keys.contains(key)) << what << ": the key " << key.toLatin1() << " twice";
            keys.insert(key);
        }
    }
}

TEST_F(Accessibility, MenusOpenAndChooseWithTheLatinLettersOfTheirGreekKeys)
{
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget* const focus = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
    // Alt+D under a Latin layout is Alt+Δ under the Greek one: "&Δεδομένα".
    QTest::keyClick(focus, Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), form.mnuData);
    // K types Κ: "&Κινήσεις".
    QTest::keyClick(form.mnuData, Qt::Key_K);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QCoreApplication::processEvents();
    ChildForm* window = nullptr;
    for (QWidget* w = form.focusWidget(); w && !window; w = w->parentWidget())
        window = qobject_cast<ChildForm*>(w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), u"KinisiForm"_s);

    // The Greek letter itself works as before.
    QWidget* const entry = form.focusWidget();
    ASSERT_NE(entry, nullptr);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(entry, Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), form.mnuData)
        << entry->metaObject()->className() << " " << entry->objectName().toStdString();
    QTest::sendKeyEvent(QTest::KeyAction::Click, form.mnuData, Qt::Key(0x3a0), u"π"_s,
                        Qt::NoModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(form.findChild<QWidget*>(u"PinakasForm"_s)->isVisible());
}

// What a dialog needs for the keyboard alone: Enter presses a default button, Esc closes it
// without its result.
void expectDefaultAndEscape(QDialog& dialog, const std::string& name)
{
    bool hasDefault = false;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        hasDefault = hasDefault || (button->isDefault() && button->isVisible());
    EXPECT_TRUE(hasDefault) << name << ": no default button";
    QWidget* const focus = QApplication::focusWidget();
    QTest::keyClick(focus && dialog.isAncestorOf(focus) ? focus : &dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << name << ": Esc does not close it";
    if (auto* const box = qobject_cast<QMessageBox*>(&dialog)) {
        const QMessageBox::ButtonRole role = box->buttonRole(box->clickedButton());
        EXPECT_TRUE(role == QMessageBox::RejectRole || role == QMessageBox::NoRole) << name;
    } else {
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << name;
    }
}

TEST_F(Accessibility, EveryDialogHasADefaultButtonAndClosesWithEsc)
{
    AboutForm about(&form);
    PeriodForm period(&form);
    FilterForm filter(&form);
    PasswordEntryForm password(&form);
    PasswordNewForm newPassword(&form);
    const std::pair<const char*, QDialog*> dialogs[] = {{"Πληροφορίες", &about},
                                                        {"Ορισμός περιόδου", &period},
                                                        {"Φίλτρο", &filter},
                                                        {"Κωδικός", &password},
                                                        {"Νέος κωδικός", &newPassword}};
    for (const auto& [name, dialog] : dialogs) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog)) << name;
        expectDefaultAndEscape(*dialog, name);
    }

    // The dialogs the program builds for its questions, met while they run.
    QtDialogService service;
    const auto whileShown = [](const std::string& name) {
        QTimer::singleShot(0, [name] {
            auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << name;
            expectDefaultAndEscape(*dialog, name);
        });
    };
    whileShown("message");
    service.message(
        {u"Πρόβλημα"_s, u"Κείμενο"_s, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No});
    whileShown("text");
    TextPromptRequest prompt;
    prompt.caption = u"Όνομα"_s;
    prompt.prompt = u"Όνομα:"_s;
    EXPECT_FALSE(service.promptText(prompt));
    whileShown("choice");
    EXPECT_FALSE(
        service.chooseRow({u"Επιλογή"_s, u"Ποια;"_s, {u"Αρχείο"_s}, {{u"α"_s}, {u"β"_s}}}));
}

// What a screen reader walks: no element goes by a name meant for the program itself
// ("MainToolbar", "ClientArea"), and no hidden separator stands among the menu items.
TEST_F(Accessibility, NoInternalNameAndNoHiddenSeparatorIsExposed)
{
    for (QAction* command :
         {form.Kinisis, form.Pinakas, form.Categories, form.Sigrisis, form.Diaxronika, form.Budget,
          form.BalanceCourse, form.ImportMovements})
        command->trigger();
    QCoreApplication::processEvents();
    QSet<QString> internalNames;
    for (const QObject* object : form.findChildren<QObject*>()) {
        if (!object->objectName().isEmpty())
            internalNames.insert(object->objectName());
    }

    int visited = 0;
    const std::function<void(QAccessibleInterface*, const QString&)> walk =
        [&](QAccessibleInterface* node, const QString& path) {
            ++visited;
            const QString name = node->text(QAccessible::Name);
            const QString here = path + u" / "_s + name;
            EXPECT_FALSE(internalNames.contains(name)) << here.toStdString();
            if (const auto* action = qobject_cast<QAction*>(node->object())) {
                EXPECT_TRUE(!action->isSeparator() || action->isVisible())
                    << here.toStdString() << ": hidden separator";
            }
            // A grid's cells are its model's texts: the grid itself is what is checked.
            if (node->tableInterface() || node->role() == QAccessible::List)
                return;
            for (int i = 0; i < node->childCount(); ++i) {
                if (QAccessibleInterface* const child = node->child(i))
                    walk(child, here);
            }
        };
    walk(QAccessible::queryAccessibleInterface(&form), u"main window"_s);
    EXPECT_GT(visited, 50);
}

} // namespace
