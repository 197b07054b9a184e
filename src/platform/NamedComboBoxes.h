#pragma once

namespace tamisko {

// A combo box is read by its name: its accessible name, or else the text of the label
// whose buddy it is; Qt on Linux names it by its current value, which tells a screen
// reader what is chosen but not what for. Combo boxes with neither keep Qt's reading; the
// choice is made when a box is first read, so a name or buddy is best given as the box is
// made (later changes of the name are read). Installs itself once; later calls do nothing.
void enableNamedComboBoxes();

} // namespace tamisko
