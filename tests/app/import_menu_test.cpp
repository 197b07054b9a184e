// "Εισαγωγή κινήσεων..." in the main window: the import window is reached through its
// registered factory, and the import is a step that the book's ordinary undo takes back,
// before or after other changes and saves.
#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "data/Format.h"
#include "platform/ScriptedDialogService.h"
#include "platform/Text.h"
#include "registered_main_window.h"
#include "reports/BudgetRpt.h"
#include "reports/LogRpt.h"
#include "reports/ReportPreview.h"
#include "reports/SigrisisRpt.h"
#include "views/ImportFrm.h"
#include "widgets/DotMatrixDisplay.h"

#include <functional>
#include <gtest/gtest.h>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tamisko;
using namespace Qt::StringLiterals;
using Kind = ScriptedDialogService::Kind;

namespace {

const QString kSample = QStringLiteral(TAMISKO_SAMPLES_DIR "/household-2021-2023.tmk");

const char* const kStatement = "Ημερομηνία;Περιγραφή;Χρέωση;Πίστωση\n"
                               "02/03/2024;ΣΟΥΠΕΡ ΜΑΡΚΕΤ;45,20;\n"
                               "05/03/2024;ΜΙΣΘΟΔΟΣΙΑ;;1.250,00\n"
                               "12/03/2024;ΔΕΗ;80,00;\n";

class ImportMenu : public apptest::RegisteredMainWindow
{
public:
    QString copyOfSample()
    {
        const QString path = dir.filePath(u"book.tmk"_s);
        QFile::copy(kSample, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    QString statement()
    {
        const QString path = dir.filePath(u"statement.csv"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kStatement);
        return path;
    }

    void openSample()
    {
        dialogs.answerFile(copyOfSample());
        form.Open->trigger();
        QCoreApplication::sendPostedEvents();
    }

    // Ctrl+I with the statement; its profile entries go to the test's folder.
    ImportForm* startImport()
    {
        if (!form.documentWindow(DocumentWindow::Import)) {
            dialogs.answerCancel();
            form.ImportMovements->trigger();
        }
        auto* window = qobject_cast<ImportForm*>(form.documentWindow(DocumentWindow::Import));
        EXPECT_NE(window, nullptr);
        window->setProfileFileName(dir.filePath(u"Tamisko.ini"_s));
        dialogs.answerFile(statement());
        form.ImportMovements->trigger();
        return window;
    }

    void importStatement()
    {
        ImportForm* window = startImport();
        window->btnNextClick();
        window->btnOKClick();
        QCoreApplication::sendPostedEvents();
    }

    QString display() const { return form.LCD->lines().value(0).trimmed(); }
    QString balanceText() const { return toQString(formatAmount(data.Balance, settings)); }
};

TEST_F(ImportMenu, StandsInTheDataMenuAndNeedsADocument)
{
    const QList<QAction*> items = form.mnuData->actions();
    ASSERT_TRUE(items.contains(form.ImportMovements));
    // The import has no undo of its own: the menu's "Αναίρεση" is the only one.
    for (const QAction* item : items)
        EXPECT_FALSE(item->text().remove(u'&').contains(u"Αναίρεση εισαγωγής"_s));
    EXPECT_EQ(form.ImportMovements->text(), u"Εισα&γωγή κινήσεων..."_s);
    EXPECT_EQ(form.ImportMovements->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_FALSE(form.ImportMovements->isEnabled());

    form.New->trigger();
    EXPECT_TRUE(form.ImportMovements->isEnabled());
    EXPECT_FALSE(form.UndoAction->isEnabled()); // nothing to take back yet
}

TEST_F(ImportMenu, ImportsIntoTheBookAndUndoTakesItAllBack)
{
    openSample();
    const int movements = data.LogTable.recordCount();
    const long double balance = data.Balance;
    const QString before = display();
    ASSERT_EQ(before, balanceText());

    ImportForm* window = startImport();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->parentWidget(), form.clientArea());
    EXPECT_TRUE(window->isMappingStep());
    window->btnNextClick();
    window->btnOKClick();
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(data.LogTable.recordCount(), movements + 3);
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance - balance), 1250 - 45.20 - 80);
    EXPECT_EQ(display(), balanceText());
    EXPECT_NE(display(), before);
    EXPECT_TRUE(form.FMH->Modified());
    EXPECT_TRUE(window->isHidden());
    ASSERT_TRUE(form.UndoAction->isEnabled());
    EXPECT_EQ(form.UndoAction->text(), u"&Αναίρεση: Εισαγωγή 3 κινήσεων από statement.csv"_s);

    form.UndoAction->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(data.LogTable.recordCount(), movements);
    EXPECT_EQ(data.Balance, balance);
    EXPECT_EQ(display(), before);
    EXPECT_FALSE(form.UndoAction->isEnabled());
    EXPECT_EQ(form.RedoAction->text(), u"Επανά&ληψη: Εισαγωγή 3 κινήσεων από statement.csv"_s);

    // The same statement again finds every row in the book once imported.
    importStatement();
    ImportForm* again = startImport();
    again->btnNextClick();
    EXPECT_FALSE(again->btnOK->isEnabled());
    EXPECT_EQ(data.LogTable.recordCount(), movements + 3);
}

// What comes after the import, and how many undos then take the book back to where it
// was before the import (none: the import can no longer be undone).
struct AfterImportCase
{
    const char* name;
    std::function<void(ImportMenu&)> action;
    int undos;
};

class AfterImport : public ImportMenu, public ::testing::WithParamInterface<AfterImportCase>
{};

TEST_P(AfterImport, TheImportIsUndoneAsAnOrdinaryStep)
{
    form.New->trigger();
    importStatement();
    ASSERT_EQ(data.LogTable.recordCount(), 3);

    GetParam().action(*this);
    for (int i = 0; i < GetParam().undos; ++i) {
        ASSERT_TRUE(form.UndoAction->isEnabled()) << i;
        form.UndoAction->trigger();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(form.UndoAction->isEnabled());
    EXPECT_EQ(data.LogTable.recordCount(), 0);
    EXPECT_EQ(display(), balanceText());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AfterImport,
    ::testing::Values(AfterImportCase{"edit",
                                      [](ImportMenu& test) {
                                          MemTable& log = test.data.LogTable;
                                          log.first();
                                          log.edit();
                                          log.setFieldValue("Eispraxi", Variant::fromDouble(1));
                                          log.post();
                                      },
                                      2},
                      AfterImportCase{"save",
                                      [](ImportMenu& test) {
                                          test.dialogs.answerFile(
                                              test.dir.filePath(u"saved.tmk"_s));
                                          test.form.Save->trigger();
                                          EXPECT_FALSE(test.form.FMH->Modified());
                                      },
                                      1},
                      AfterImportCase{"new",
                                      [](ImportMenu& test) {
                                          test.dialogs.answerButton(QMessageBox::No);
                                          test.form.New->trigger();
                                      },
                                      0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
