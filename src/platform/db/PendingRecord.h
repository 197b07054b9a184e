#pragma once

#include <initializer_list>

namespace tamisko {

class MemTable;

// Before a command that would drop a record still being typed (a save, an export, a new
// document, another document, the end of the program), the user decides what becomes of
// it, so that nothing typed is lost without a word. The grid cell being edited, if any,
// is written into its record first; then, for each table in turn, the controls write what
// they hold into the record; an edit or insert with nothing written is dropped; one that
// a post would refuse for an empty required field is reported by that field's name;
// otherwise "Να καταχωρηθεί η εγγραφή;" asks, and Yes posts it, No drops it. True when
// the command may go on; false when the user cancelled or the record cannot be posted,
// with the record still pending as it was.
bool settlePendingRecords(std::initializer_list<MemTable*> tables);

} // namespace tamisko
