#pragma once

#include <exception>
#include <QString>

namespace tamisko {
class MemTable;
}

// The questions and reports of the data-aware controls, through the dialog service.
namespace tamisko::db {

// The Greek text of a failure: a refused field is named, other failures keep their message.
QString errorMessage(const std::exception& error);

// Shows a failure of a table operation (caption: the application's title, error icon).
void reportError(const std::exception& error);

// The current record as the user sees it: its visible values, " · " between them.
QString recordSummary(const MemTable& table);

// "Διαγραφή της κίνησης 12/3/2024 · ΔΕΗ · 45,20;" with OK and Cancel; true for OK.
bool confirmDelete(const MemTable& table);

} // namespace tamisko::db
