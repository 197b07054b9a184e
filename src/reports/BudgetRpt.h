#pragma once

#include "analysis/core/Budget.h"
#include "reports/ReportEngine.h"

#include <QString>

namespace tamisko {

struct RegionalSettings;

namespace report {
class ReportViewer;
}

// The printed budget "Προϋπολογισμός": the period's lines with their figures and a bar of
// the share used, over-budget lines in the error colour, then the totals of the payments
// lines and of the receipts lines.
class BudgetReport final
{
public:
    explicit BudgetReport(report::ReportViewer& viewer);

    static QString title();

    // periodText names the view's months: "Μάρτιος 2026", "Έτος 2026".
    report::ReportBands bands(const analysis::BudgetView& view, const QString& periodText,
                              const RegionalSettings& settings) const;
    report::ReportLayout layOut(const analysis::BudgetView& view, const QString& periodText,
                                const RegionalSettings& settings) const;

    // Shows the report; returns when the viewer is closed.
    void Preview(const analysis::BudgetView& view, const QString& periodText,
                 const RegionalSettings& settings) const;

private:
    report::ReportViewer& viewer_;
};

} // namespace tamisko
