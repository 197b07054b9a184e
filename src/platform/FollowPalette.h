#pragma once

#include <functional>

class QWidget;

namespace tamisko {

// Runs `apply` now, and again whenever the widget's palette changes while the program
// runs (the system switches to a dark theme): for colours a widget sets from the palette,
// which would otherwise stay those of the palette at start. Changes that `apply` itself
// makes to the widget's palette do not run it again.
void followPalette(QWidget& widget, std::function<void()> apply);

} // namespace tamisko
