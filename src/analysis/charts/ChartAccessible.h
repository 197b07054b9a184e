#pragma once

class QWidget;

namespace tamisko {

// Lets screen readers read every ReadableChart widget as a table of its figures (a
// header row, then a row per slice, bar or month) with the chart's one-sentence summary
// as its description. Called by each chart when it is made; installs itself once.
void enableChartAccessibility();

// Tells screen readers that the chart's figures changed.
void notifyChartChanged(QWidget* chart);

} // namespace tamisko
