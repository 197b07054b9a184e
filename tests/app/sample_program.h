#pragma once

#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "data/DataMdl.h"
#include "platform/ScriptedDialogService.h"
#include "registered_main_window.h"
#include "reports/BudgetRpt.h"
#include "reports/LogRpt.h"
#include "reports/ReportPreview.h"
#include "reports/SigrisisRpt.h"
#include "widgets/EuroFrm.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace tamisko::apptest {

// The program as it starts, with every window it registers and the euro calculator, its
// profile files in a folder of the test and its questions scripted; openSample() opens a
// copy of the sample book.
class SampleProgram
{
public:
    SampleProgram()
        : scope(dialogs), form(RegionalSettings::greek()), euro(RegionalSettings::greek())
    {
        initAppResources();
        form.setDataModule(data);
        form.FMH->ProfileDir = dir.path() + u'/';
        form.FMH->Arguments = {QStringLiteral("tamisko")};
        form.Placement.setIniFileName(dir.filePath(QStringLiteral("Tamisko.ini")));
        euro.setIniFileName(dir.filePath(QStringLiteral("Tamisko.ini")));
        form.setEuroForm(&euro);
        registerDocumentWindows(form, data, logReport, sigrisisReport, budgetReport);
    }

    void openSample()
    {
        const QString book = dir.filePath(QStringLiteral("book.tmk"));
        QFile::copy(QStringLiteral(TAMISKO_SAMPLES_DIR "/household-2021-2023.tmk"), book);
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
        dialogs.answerFile(book);
        form.Open->trigger();
        QCoreApplication::sendPostedEvents();
    }

    template<typename T> T& window(DocumentWindow which)
    {
        auto* const shown = qobject_cast<T*>(form.documentWindow(which));
        if (!shown)
            throw std::logic_error("the window is not there");
        return *shown;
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

} // namespace tamisko::apptest
