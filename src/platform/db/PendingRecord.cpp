#include "platform/db/PendingRecord.h"

#include "data/MemTable.h"
#include "platform/db/DBGrid.h"
#include "platform/db/DbMessages.h"
#include "platform/db/FieldText.h"
#include "platform/DialogService.h"

#include <QApplication>

namespace tamisko {
namespace {

bool settle(MemTable& table)
{
    try {
        table.updateRecord();
    } catch (const std::exception& error) {
        // A control holds text that its field refuses (a date that is no date).
        db::reportError(error);
        return false;
    }
    const DataSetState state = table.state();
    if (state != DataSetState::Edit && state != DataSetState::Insert)
        return true;
    if (!table.modified()) {
        table.cancel();
        return true;
    }
    if (const Field* const empty = table.missingRequiredField()) {
        DialogService::instance().showError(
            QStringLiteral("Πρόβλημα"),
            QStringLiteral("Η εγγραφή δεν καταχωρήθηκε: το πεδίο «%1» είναι κενό.\n"
                           "Συμπληρώστε το, ή ακυρώστε την εγγραφή, και ξαναδοκιμάστε.")
                .arg(db::fieldLabel(*empty)));
        return false;
    }
    const MessageRequest question{
        QStringLiteral("Ταμίσκες"), QStringLiteral("Να καταχωρηθεί η εγγραφή;"),
        QMessageBox::Question,      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Yes,           QMessageBox::Cancel};
    switch (DialogService::instance().message(question)) {
    case QMessageBox::Yes:
        try {
            table.post();
        } catch (const std::exception& error) {
            db::reportError(error);
            return false;
        }
        return true;
    case QMessageBox::No:
        table.cancel();
        return true;
    default:
        return false;
    }
}

// A grid cell being edited keeps its text in an editor of its own until the cell is
// left, which a command run from the keyboard does not do.
void commitFocusedGridCell()
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* const grid = qobject_cast<DBGrid*>(widget)) {
            grid->commitOpenEditor();
            return;
        }
    }
}

} // namespace

bool settlePendingRecords(std::initializer_list<MemTable*> tables)
{
    commitFocusedGridCell();
    for (MemTable* const table : tables) {
        if (table && table->active() && !settle(*table))
            return false;
    }
    return true;
}

} // namespace tamisko
