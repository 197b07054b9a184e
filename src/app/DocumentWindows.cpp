#include "app/DocumentWindows.h"

#include "analysis/BalanceCourseFrm.h"
#include "analysis/BudgetFrm.h"
#include "analysis/diaxFrm.h"
#include "analysis/SigrisisFrm.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "data/DataMdl.h"
#include "platform/Help.h"
#include "platform/OutputFiles.h"
#include "views/CatFrm.h"
#include "views/DueListFrm.h"
#include "views/HistoryFrm.h"
#include "views/ImportFrm.h"
#include "views/KinisiFrm.h"
#include "views/PinakasFrm.h"
#include "views/SchedulesFrm.h"

namespace tamisko {
namespace {

// F1 in a window opens its topic.
template<typename Form> Form* withHelp(Form* form)
{
    help::setHelpContext(form, Form::kHelpContext);
    return form;
}

} // namespace

void registerDocumentWindows(MainForm& mainForm, DataMod& data, LogReport& logReport,
                             SigrisisReport& sigrisisReport, BudgetReport& budgetReport)
{
    mainForm.setWindowFactory(DocumentWindow::Kinisi, [&data](QWidget* clientArea) {
        return withHelp(new KinisiForm(data, nullptr, clientArea));
    });
    mainForm.setWindowFactory(DocumentWindow::Categories, [&](QWidget* clientArea) {
        auto* form = withHelp(new CatForm(data, nullptr, clientArea));
        form->setDocumentNotifier(&mainForm);
        return form;
    });
    mainForm.setWindowFactory(DocumentWindow::Pinakas, [&data, &logReport](QWidget* clientArea) {
        return withHelp(new PinakasForm(data, logReport, nullptr, clientArea));
    });
    mainForm.setWindowFactory(
        DocumentWindow::Sigrisis, [&data, &sigrisisReport](QWidget* clientArea) {
            return withHelp(new SigrisisForm(data, sigrisisReport, nullptr, clientArea));
        });
    mainForm.setWindowFactory(DocumentWindow::Diaxronika, [&data](QWidget* clientArea) {
        return withHelp(new DiaxForm(data, nullptr, clientArea));
    });
    mainForm.setWindowFactory(DocumentWindow::Budget, [&data, &budgetReport](QWidget* clientArea) {
        return withHelp(new BudgetForm(data, budgetReport, nullptr, clientArea));
    });
    mainForm.setWindowFactory(DocumentWindow::BalanceCourse, [&data](QWidget* clientArea) {
        return withHelp(new BalanceCourseForm(data, nullptr, clientArea));
    });
    mainForm.setNewMovementCommand(startNewMovement);
    mainForm.setFindCommand(openFind);
    mainForm.setWindowFactory(DocumentWindow::Import, [&data, &mainForm](QWidget* clientArea) {
        return new ImportForm(data, mainForm.regionalSettings(), nullptr, clientArea);
    });
    mainForm.setImportCommand(startImport);
    // Exports and PDFs of a protected book are for its owner's eyes only.
    setProtectedDocumentTest([&data] { return !data.DocumentPassword.empty(); });
    mainForm.setWindowFactory(DocumentWindow::History, [&data, &mainForm](QWidget*) {
        auto* form = new HistoryForm(data, &mainForm);
        form->setChangesAllowed([&mainForm] { return !mainForm.FMH->ReadOnly(); });
        form->setReport([&mainForm](const QString& message) { mainForm.ShowStatus(message); });
        // The keys work here as in the main window.
        form->addActions({mainForm.UndoAction, mainForm.RedoAction});
        return form;
    });
    mainForm.setWindowFactory(DocumentWindow::Schedules, [&data, &mainForm](QWidget* clientArea) {
        auto* form =
            withHelp(new SchedulesForm(data, mainForm.regionalSettings(), nullptr, clientArea));
        form->setToday([&mainForm] { return mainForm.today(); });
        return form;
    });
    mainForm.setShowCommand(DocumentWindow::Schedules, [](QWidget& window) {
        if (auto* form = qobject_cast<SchedulesForm*>(&window))
            form->refresh();
    });
    mainForm.setWindowFactory(DocumentWindow::DueList, [&data, &mainForm](QWidget* clientArea) {
        auto* form =
            withHelp(new DueListForm(data, mainForm.regionalSettings(), nullptr, clientArea));
        form->setToday([&mainForm] { return mainForm.today(); });
        return form;
    });
    mainForm.setShowCommand(DocumentWindow::DueList, [](QWidget& window) {
        if (auto* form = qobject_cast<DueListForm*>(&window))
            form->refresh();
    });
}

void startImport(QWidget& importWindow)
{
    if (auto* form = qobject_cast<ImportForm*>(&importWindow))
        form->start();
}

void openFind(QWidget& tableWindow)
{
    if (auto* form = qobject_cast<PinakasForm*>(&tableWindow))
        form->openFind();
}

void startNewMovement(QWidget& entryWindow)
{
    if (auto* entry = qobject_cast<KinisiForm*>(&entryWindow))
        entry->btnNew->click();
}

} // namespace tamisko
