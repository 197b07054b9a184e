#include "analysis/BudgetModels.h"

#include "platform/Dates.h"
#include "platform/Text.h"

#include <QApplication>
#include <QPainter>

namespace tamisko {

const QColor BudgetViewModel::kErrorColour(150, 0, 0);

QString budgetKindText(BudgetKind kind)
{
    return kind == BudgetKind::Payments ? QStringLiteral("Πληρωμές") : QStringLiteral("Εισπράξεις");
}

BudgetViewModel::BudgetViewModel(RegionalSettings settings, QObject* parent)
    : QAbstractTableModel(parent), settings_(std::move(settings))
{}

void BudgetViewModel::setView(analysis::BudgetView view)
{
    beginResetModel();
    view_ = std::move(view);
    endResetModel();
}

const analysis::BudgetFigures& BudgetViewModel::figuresOf(int row) const
{
    if (!isTotalRow(row))
        return view_.rows[static_cast<size_t>(row)].figures;
    return row == static_cast<int>(view_.rows.size()) ? view_.payments : view_.receipts;
}

bool BudgetViewModel::isOverBudget(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    const BudgetKind kind =
        isTotalRow(row) ? (row == static_cast<int>(view_.rows.size()) ? BudgetKind::Payments
                                                                      : BudgetKind::Receipts)
                        : view_.rows[static_cast<size_t>(row)].line.kind;
    return analysis::overBudget(kind, figuresOf(row));
}

int BudgetViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || view_.rows.empty() ? 0 : static_cast<int>(view_.rows.size()) + 2;
}

int BudgetViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BudgetViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const analysis::BudgetFigures& figures = figuresOf(row);
    const auto amount = [this](Cents cents) {
        return toQString(analysis::formatCents(cents, settings_));
    };
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case CategoryColumn:
            if (row == static_cast<int>(view_.rows.size()))
                return QStringLiteral("Σύνολο πληρωμών");
            if (isTotalRow(row))
                return QStringLiteral("Σύνολο εισπράξεων");
            return toQString(view_.rows[static_cast<size_t>(row)].category);
        case KindColumn:
            return isTotalRow(row) ? QString()
                                   : budgetKindText(view_.rows[static_cast<size_t>(row)].line.kind);
        case BudgetColumn:
            return amount(figures.budget);
        case CarriedColumn:
            return amount(figures.carried);
        case AvailableColumn:
            return amount(figures.available);
        case ActualColumn:
            return amount(figures.actual);
        case RemainingColumn:
            return amount(figures.remaining);
        case ShareColumn:
            return QString::number(qRound(analysis::shareUsed(figures) * 100)) +
                   QStringLiteral(" %");
        }
        return {};
    case ShareRole:
        return analysis::shareUsed(figures);
    case Qt::ForegroundRole:
        if (isOverBudget(row))
            return kErrorColour;
        return {};
    case Qt::FontRole:
        if (isTotalRow(row)) {
            QFont bold = QApplication::font();
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        return index.column() >= BudgetColumn
                   ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant BudgetViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kTitles[ColumnCount] = {
        "Κατηγορία", "Είδος",      "Προϋπολογισμός", "Μεταφορά",
        "Διαθέσιμα", "Πραγματικά", "Υπόλοιπο",       "Χρήση",
    };
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kTitles[section]) : QVariant();
}

void BudgetBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    const QString percent = background.text;
    background.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter,
                                       background.widget);

    const double share = index.data(BudgetViewModel::ShareRole).toDouble();
    const QColor ink = index.data(Qt::ForegroundRole).canConvert<QColor>()
                           ? index.data(Qt::ForegroundRole).value<QColor>()
                           : option.palette.color(QPalette::Highlight);
    const QRect frame = option.rect.adjusted(3, 4, -3, -4);
    painter->save();
    QRect filled = frame;
    filled.setWidth(qRound(frame.width() * std::min(share, 1.0)));
    // Over budget: a light shade of the error colour, so that the percentage stays legible.
    const QColor fill = index.data(Qt::ForegroundRole).canConvert<QColor>()
                            ? QColor::fromHsv(ink.hsvHue(), 110, 240)
                            : ink.lighter(130);
    painter->fillRect(filled, fill);
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(frame, Qt::AlignCenter, percent);
    painter->restore();
}

BudgetLinesModel::BudgetLinesModel(const std::vector<BudgetLine>& lines, CategoryName categoryName,
                                   RegionalSettings settings, QObject* parent)
    : QAbstractTableModel(parent), lines_(lines), categoryName_(std::move(categoryName)),
      settings_(std::move(settings))
{}

void BudgetLinesModel::reload()
{
    beginResetModel();
    endResetModel();
}

int BudgetLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int BudgetLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant BudgetLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const BudgetLine& line = lines_[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case 0:
        return categoryName_(line.catNum);
    case 1:
        return budgetKindText(line.kind);
    case 2:
        return monthTitle(line.from);
    case 3:
        if (line.amounts.isMonthly())
            return toQString(analysis::formatCents(line.amounts.forMonth(1), settings_)) +
                   QStringLiteral(" τον μήνα");
        return QStringLiteral("ανά μήνα");
    case 4:
        return line.carry ? QStringLiteral("ναι") : QStringLiteral("όχι");
    }
    return {};
}

QVariant BudgetLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kTitles[] = {"Κατηγορία", "Είδος", "Από", "Ποσά",
                                          "Μεταφορά υπολοίπου"};
    return section >= 0 && section < 5 ? QString::fromUtf8(kTitles[section]) : QVariant();
}

} // namespace tamisko
