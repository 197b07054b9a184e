#pragma once

#include "analysis/core/Budget.h"
#include "data/RegionalSettings.h"

#include <functional>
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <vector>

namespace tamisko {

// The budget of a month or a year as a table: one row per line, then the totals of the
// payments lines and of the receipts lines. Over-budget rows take the error colour; the
// last column holds the share used, which BudgetBarDelegate draws as a bar.
class BudgetViewModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        CategoryColumn,
        KindColumn,
        BudgetColumn,
        CarriedColumn,
        AvailableColumn,
        ActualColumn,
        RemainingColumn,
        ShareColumn,
        ColumnCount
    };
    static const QColor kErrorColour;
    // The share column's value under this role: a double, 1 for all of it.
    static constexpr int ShareRole = Qt::UserRole + 1;

    explicit BudgetViewModel(RegionalSettings settings, QObject* parent = nullptr);

    const analysis::BudgetView& view() const { return view_; }
    void setView(analysis::BudgetView view);

    bool isTotalRow(int row) const { return row >= static_cast<int>(view_.rows.size()); }
    bool isOverBudget(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const analysis::BudgetFigures& figuresOf(int row) const;

    RegionalSettings settings_;
    analysis::BudgetView view_;
};

// Draws the share used as a bar across the cell, full at 100 %, with the percentage.
class BudgetBarDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The budget lines as a list: category, kind, first month, amounts, carry-over.
class BudgetLinesModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using CategoryName = std::function<QString(int32_t catNum)>;

    BudgetLinesModel(const std::vector<BudgetLine>& lines, CategoryName categoryName,
                     RegionalSettings settings, QObject* parent = nullptr);

    // The lines changed under the model.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const std::vector<BudgetLine>& lines_;
    CategoryName categoryName_;
    RegionalSettings settings_;
};

QString budgetKindText(BudgetKind kind);

} // namespace tamisko
