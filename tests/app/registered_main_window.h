#pragma once

#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "data/DataMdl.h"
#include "platform/ScriptedDialogService.h"
#include "reports/BudgetRpt.h"
#include "reports/LogRpt.h"
#include "reports/ReportPreview.h"
#include "reports/SigrisisRpt.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

// Outside any namespace, as Qt's resource initialisation must be.
inline void initAppResources()
{
    Q_INIT_RESOURCE(tamisko);
}

namespace tamisko::apptest {

// Reports that go nowhere: the windows only need somewhere to send them.
struct NoViewer final : report::ReportViewer
{
    void show(const report::ReportLayout&, const QString&) override {}
};

// The main window over its own data module with every document window registered, as the
// program builds it; its profile files in a folder of the test, its questions scripted.
class RegisteredMainWindow : public ::testing::Test
{
public:
    RegisteredMainWindow() : scope(dialogs)
    {
        initAppResources();
        form.FMH->ProfileDir = dir.path() + u'/';
        form.Placement.setIniFileName(dir.filePath(QStringLiteral("placement.ini")));
        form.setDataModule(data);
        registerDocumentWindows(form, data, logReport, sigrisisReport, budgetReport);
    }

    QTemporaryDir dir;
    ScriptedDialogService dialogs;
    ScopedDialogService scope;
    DataMod data;
    RegionalSettings settings = RegionalSettings::greek();
    MainForm form{settings};
    NoViewer viewer;
    LogReport logReport{viewer};
    SigrisisReport sigrisisReport{viewer};
    BudgetReport budgetReport{viewer};
};

} // namespace tamisko::apptest
