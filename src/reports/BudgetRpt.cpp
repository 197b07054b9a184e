#include "reports/BudgetRpt.h"

#include "data/RegionalSettings.h"
#include "platform/Text.h"
#include "reports/ReportPreview.h"

namespace tamisko {
namespace {

using analysis::BudgetFigures;
using report::Band;
using report::BandElement;
using report::reportFont;

// The over-budget lines' colour, the one of the program's other faulty rows.
const QColor kErrorColour(150, 0, 0);

constexpr qreal kCategoryLeft = 2;
constexpr qreal kKindLeft = 52;
constexpr qreal kBarLeft = 170;
constexpr qreal kBarWidth = 18;
constexpr qreal kRowHeight = 5;

// The amount columns, right-aligned at these edges (millimetres).
struct AmountColumn final
{
    const char* title;
    qreal right;
    Cents BudgetFigures::*figure;
};

constexpr AmountColumn kAmounts[] = {
    {"Προϋπολ.", 86, &BudgetFigures::budget},      {"Μεταφορά", 106, &BudgetFigures::carried},
    {"Διαθέσιμα", 126, &BudgetFigures::available}, {"Πραγματικά", 146, &BudgetFigures::actual},
    {"Υπόλοιπο", 166, &BudgetFigures::remaining},
};

QString kindText(BudgetKind kind)
{
    return kind == BudgetKind::Payments ? QStringLiteral("Πληρωμές") : QStringLiteral("Εισπράξεις");
}

class RowMaker final
{
public:
    explicit RowMaker(const RegionalSettings& settings) : settings_(settings) {}

    BandElement rightAligned(const QString& text, qreal right, const QFont& font) const
    {
        return BandElement{QPointF(right - measurer_.width(text, font), 0.5), text, font};
    }

    Band header() const
    {
        const QFont font = reportFont(9, true);
        Band band{7, {}};
        band.elements.push_back({QPointF(kCategoryLeft, 2), QStringLiteral("Κατηγορία"), font});
        band.elements.push_back({QPointF(kKindLeft, 2), QStringLiteral("Είδος"), font});
        for (const AmountColumn& column : kAmounts) {
            BandElement title = rightAligned(QString::fromUtf8(column.title), column.right, font);
            title.position.setY(2);
            band.elements.push_back(title);
        }
        band.elements.push_back({QPointF(kBarLeft, 2), QStringLiteral("Χρήση"), font});
        return band;
    }

    Band row(const QString& category, const QString& kind, const BudgetFigures& figures, bool bold,
             bool over) const
    {
        const QFont font = reportFont(9, bold);
        const QColor colour = over ? kErrorColour : QColor(Qt::black);
        Band band{kRowHeight, {}};
        const auto add = [&](BandElement element) {
            element.color = colour;
            band.elements.push_back(std::move(element));
        };
        add({QPointF(kCategoryLeft, 0.5), category, font});
        add({QPointF(kKindLeft, 0.5), kind, font});
        for (const AmountColumn& column : kAmounts)
            add(rightAligned(toQString(analysis::formatCents(figures.*column.figure, settings_)),
                             column.right, font));
        BandElement bar{QPointF(kBarLeft, 0.5), {}, font};
        bar.barShare = analysis::shareUsed(figures);
        bar.barWidth = kBarWidth;
        add(bar);
        return band;
    }

private:
    const RegionalSettings& settings_;
    report::TextMeasurer measurer_;
};

} // namespace

BudgetReport::BudgetReport(report::ReportViewer& viewer) : viewer_(viewer) {}

QString BudgetReport::title()
{
    return QStringLiteral("Προϋπολογισμός");
}

report::ReportBands BudgetReport::bands(const analysis::BudgetView& view, const QString& periodText,
                                        const RegionalSettings& settings) const
{
    const RowMaker maker(settings);
    report::ReportBands bands;
    const QFont titleFont = reportFont(12, true, true);
    bands.title = Band{9,
                       {BandElement{QPointF(kCategoryLeft, 1.6), title(), titleFont},
                        BandElement{QPointF(kKindLeft, 1.6), periodText, titleFont}}};
    bands.columnHeader = maker.header();
    for (const analysis::BudgetViewRow& row : view.rows)
        bands.details.push_back(maker.row(toQString(row.category), kindText(row.line.kind),
                                          row.figures, false,
                                          analysis::overBudget(row.line.kind, row.figures)));
    Band gap{3, {}};
    bands.details.push_back(gap);
    bands.details.push_back(maker.row(QStringLiteral("Σύνολο πληρωμών"), {}, view.payments, true,
                                      analysis::overBudget(BudgetKind::Payments, view.payments)));
    bands.details.push_back(
        maker.row(QStringLiteral("Σύνολο εισπράξεων"), {}, view.receipts, true, false));
    return bands;
}

report::ReportLayout BudgetReport::layOut(const analysis::BudgetView& view,
                                          const QString& periodText,
                                          const RegionalSettings& settings) const
{
    return report::ReportEngine().layOut(bands(view, periodText, settings));
}

void BudgetReport::Preview(const analysis::BudgetView& view, const QString& periodText,
                           const RegionalSettings& settings) const
{
    viewer_.show(layOut(view, periodText, settings), title());
}

} // namespace tamisko
