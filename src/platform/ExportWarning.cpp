#include "platform/ExportWarning.h"

#include "data/DataMdl.h"
#include "platform/DialogService.h"
#include "platform/OutputFiles.h"

namespace tamisko {

void UnencryptedExportNotice::beforeExport(const DataMod& data)
{
    warnOnceIf(data.protectionForm() != ProtectionForm::Plain);
}

void UnencryptedExportNotice::beforeExport()
{
    warnOnceIf(documentIsProtected());
}

void UnencryptedExportNotice::warnOnceIf(bool protectedBook)
{
    if (shown_ || !protectedBook)
        return;
    shown_ = true;
    DialogService::instance().showWarning(
        QStringLiteral("Ταμίσκες"),
        QStringLiteral("Το αρχείο της εξαγωγής δεν είναι κρυπτογραφημένο: όποιος το έχει "
                       "διαβάζει ό,τι περιέχει χωρίς κωδικό. Κρατήστε το εκεί που κρατάτε και "
                       "το βιβλίο σας, ή σβήστε το όταν δεν το χρειάζεστε πια."));
}

} // namespace tamisko
