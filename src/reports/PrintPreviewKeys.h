#pragma once

#include <functional>

class QPrintPreviewDialog;

namespace tamisko::report {

// Makes a print preview usable from the keyboard: Ctrl+P prints, Page Down and Page Up go
// to the next and previous page, Ctrl+Home and Ctrl+End to the first and last; with a
// save function, "Αποθήκευση ως PDF" stands on its toolbar and Ctrl+S calls it. Each
// command's tooltip names its key.
void equipPrintPreview(QPrintPreviewDialog& dialog, const std::function<void()>& savePdf);

} // namespace tamisko::report
