#include "data/DataMdl.h"
#include "platform/ExportWarning.h"
#include "platform/ScriptedDialogService.h"

#include <gtest/gtest.h>

namespace tamisko {
namespace {

TEST(UnencryptedExportNotice, WarnsOnceAndOnlyForAProtectedBook)
{
    ScriptedDialogService dialogs;
    const ScopedDialogService installed(dialogs);
    DataMod data;
    UnencryptedExportNotice notice;

    notice.beforeExport(data);
    EXPECT_TRUE(dialogs.questions().empty()) << "a book without a password";

    for (const ProtectionForm form : {ProtectionForm::Legacy, ProtectionForm::Modern}) {
        dialogs.clear();
        UnencryptedExportNotice fresh;
        data.setPassword("kleidi", form);
        fresh.beforeExport(data);
        fresh.beforeExport(data);
        ASSERT_EQ(dialogs.questions().size(), 1u);
        const MessageRequest& warning = dialogs.lastQuestion().message();
        EXPECT_EQ(warning.icon, QMessageBox::Warning);
        EXPECT_TRUE(warning.text.contains(QStringLiteral("δεν είναι κρυπτογραφημένο")));
    }
}

} // namespace
} // namespace tamisko
