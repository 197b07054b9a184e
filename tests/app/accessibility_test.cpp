#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "data/DataMdl.h"
#include "platform/Child.h"
#include "platform/ProfileFile.h"
#include "platform/ScriptedDialogService.h"
#include "reports/BudgetRpt.h"
#include "reports/LogRpt.h"
#include "reports/ReportPreview.h"
#include "reports/SigrisisRpt.h"
#include "widgets/AboutFrm.h"
#include "widgets/DotMatrixDisplay.h"
#include "widgets/EuroFrm.h"

#include <gtest/gtest.h>
#include <optional>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

static void initResources()
{
    Q_INIT_RESOURCE(tamisko);
}

using namespace tamisko;
using namespace Qt::StringLiterals;

namespace {

const QString kSample = QStringLiteral(TAMISKO_SAMPLES_DIR "/household-2021-2023.tmk");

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
        // The text field inside a spin box is read as the spin box.
        if (widget->focusProxy())
            widget = widget->focusProxy();
        if (accessibleName(widget).trimmed().isEmpty())
            unnamed.push_back(describe(widget));
    }
    return unnamed;
}

// The program as it starts, on a copy of the sample book, with every window it registers.
class Accessibility : public ::testing::Test
{
protected:
    Accessibility()
        : scope(dialogs), form(RegionalSettings::greek()), euro(RegionalSettings::greek())
    {
        initResources();
        form.setDataModule(data);
        form.FMH->ProfileDir = dir.path() + u'/';
        form.FMH->Arguments = {u"tamisko"_s};
        form.Placement.setIniFileName(dir.filePath(u"Tamisko.ini"_s));
        euro.setIniFileName(dir.filePath(u"Tamisko.ini"_s));
        form.setEuroForm(&euro);
        registerDocumentWindows(form, data, logReport, sigrisisReport, budgetReport);
        form.show();

        const QString book = dir.filePath(u"book.tmk"_s);
        QFile::copy(kSample, book);
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
        dialogs.answerFile(book);
        form.Open->trigger();
        QCoreApplication::sendPostedEvents();
    }

    QTemporaryDir dir;
    ScriptedDialogService dialogs;
    ScopedDialogService scope;
    DataMod data;
    report::ReportPreview preview{nullptr, {}};
    LogReport logReport{preview};
    SigrisisReport sigrisisReport{preview};
    BudgetReport budgetReport{preview};
    MainForm form;
    EuroForm euro;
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
    EXPECT_TRUE(name.contains(form.LCD->lines().value(0).trimmed().replace(u'-', QChar(0x2212))))
        << name.toStdString();
}

TEST_F(Accessibility, TheAboutWindowNamesItsControls)
{
    AboutForm about(&form);
    about.show();
    for (const std::string& control : unnamedFocusableControls(about))
        ADD_FAILURE() << "About: no accessible name for " << control;
}

} // namespace
