#include "platform/db/DbMessages.h"

#include "data/FieldError.h"
#include "data/MemTable.h"
#include "platform/db/FieldText.h"
#include "platform/DialogService.h"
#include "platform/Text.h"

#include <QStringList>

namespace tamisko::db {
namespace {

QString fieldErrorMessage(const FieldError& error)
{
    const QString field = labelText(error.fieldLabel());
    switch (error.reason()) {
    case FieldError::Reason::Required:
        return QStringLiteral("Το πεδίο «%1» πρέπει να έχει τιμή.").arg(field);
    case FieldError::Reason::Invalid:
        return QStringLiteral("Η τιμή του πεδίου «%1» δεν είναι έγκυρη.").arg(field);
    case FieldError::Reason::ReadOnly:
        return QStringLiteral("Το πεδίο «%1» δεν αλλάζει.").arg(field);
    }
    return errorText(error);
}

// "της κίνησης", "της κατηγορίας": what a record of the table is to the user.
QString recordNoun(const MemTable& table)
{
    if (table.name() == "LogTable")
        return QStringLiteral("της κίνησης");
    if (table.name() == "CatTable")
        return QStringLiteral("της κατηγορίας");
    return QStringLiteral("της εγγραφής");
}

} // namespace

QString errorMessage(const std::exception& error)
{
    if (const auto* const fieldError = dynamic_cast<const FieldError*>(&error))
        return fieldErrorMessage(*fieldError);
    return errorText(error);
}

void reportError(const std::exception& error)
{
    DialogService::instance().showError(QString(), errorMessage(error));
}

QString recordSummary(const MemTable& table)
{
    QStringList values;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const Field& field = table.field(i);
        if (!field.visible())
            continue;
        const QString text = displayText(field, field.value()).trimmed();
        if (!text.isEmpty())
            values << text;
    }
    return values.join(QStringLiteral(" · "));
}

bool confirmDelete(const MemTable& table)
{
    const QString summary = recordSummary(table);
    const QString text = summary.isEmpty()
                             ? QStringLiteral("Διαγραφή %1;").arg(recordNoun(table))
                             : QStringLiteral("Διαγραφή %1 %2;").arg(recordNoun(table), summary);
    const MessageRequest request{QStringLiteral("Επιβεβαίωση διαγραφής"),
                                 text,
                                 QMessageBox::Question,
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok,
                                 QMessageBox::Cancel};
    return DialogService::instance().message(request) == QMessageBox::Ok;
}

} // namespace tamisko::db
