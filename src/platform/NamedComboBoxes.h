#pragma once

namespace tamisko {

// A combo box is read by its name: its accessible name, or else the text of the label
// whose buddy it is; Qt on Linux names it by its current value, which tells a screen
// reader what is chosen but not what for. A box with neither is named by its value, as
// before. Installs itself once; later calls do nothing.
void enableNamedComboBoxes();

} // namespace tamisko
