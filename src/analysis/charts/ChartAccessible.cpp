#include "analysis/charts/ChartAccessible.h"

#include "analysis/charts/ChartReading.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace tamisko {
namespace {

class ChartTableAccessible;

// One cell of the table; row -1 is the header row, named after the columns.
class ChartCellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    ChartCellAccessible(const ChartTableAccessible& table, int row, int column)
        : table_(table), row_(row), column_(column)
    {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    const ChartTableAccessible& table_;
    int row_;
    int column_;
};

// The chart widget as a read-only table. Its cells are made when first asked for and
// kept in Qt's registry until the figures change or the chart goes.
class ChartTableAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    ChartTableAccessible(QWidget* widget, const ReadableChart& chart)
        : QAccessibleWidget(widget, QAccessible::Table), chart_(chart)
    {}
    ~ChartTableAccessible() override { forgetCells(); }

    ChartReading reading() const { return chart_.reading(); }
    QAccessibleInterface* cell(int row, int column) const
    {
        const auto key = std::make_pair(row, column);
        if (const auto found = cells_.constFind(key); found != cells_.cend())
            return QAccessible::accessibleInterface(*found);
        auto* cell = new ChartCellAccessible(*this, row, column);
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            const QString title = reading().title;
            return title.isEmpty() ? QStringLiteral("Γράφημα") : title;
        }
        case QAccessible::Description:
            return reading().summary;
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // The header row's cells, then the figures row by row.
    int childCount() const override
    {
        const ChartReading figures = reading();
        return int(figures.columns.size() * (figures.rows.size() + 1));
    }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || index >= childCount() || columns == 0)
            return nullptr;
        return cell(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessibleTableCellInterface* const cell =
            child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
        if (!cell || cell->table() != this)
            return -1;
        return (cell->rowIndex() + 1) * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return cell(row, column);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return reading().columns.value(column); }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return int(reading().columns.size()); }
    int rowCount() const override { return int(reading().rows.size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Other figures: the cells a reader holds are of the old ones.
    void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }

private:
    void forgetCells()
    {
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    const ReadableChart& chart_;
    mutable QHash<std::pair<int, int>, QAccessible::Id> cells_;
};

bool ChartCellAccessible::isValid() const
{
    const ChartReading figures = table_.reading();
    return column_ < figures.columns.size() && row_ < figures.rows.size();
}

QWindow* ChartCellAccessible::window() const
{
    return table_.window();
}

QAccessibleInterface* ChartCellAccessible::parent() const
{
    return const_cast<ChartTableAccessible*>(&table_);
}

QAccessibleInterface* ChartCellAccessible::table() const
{
    return parent();
}

QString ChartCellAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return {};
    const ChartReading figures = table_.reading();
    if (row_ < 0)
        return figures.columns.value(column_);
    return figures.rows.value(row_).value(column_);
}

QRect ChartCellAccessible::rect() const
{
    // The figures have no place of their own on the picture: the chart's place stands in.
    return table_.rect();
}

QList<QAccessibleInterface*> ChartCellAccessible::columnHeaderCells() const
{
    if (row_ < 0)
        return {};
    return {table_.cell(-1, column_)};
}

QAccessibleInterface* chartFactory(const QString&, QObject* object)
{
    auto* const widget = qobject_cast<QWidget*>(object);
    const auto* const chart = dynamic_cast<const ReadableChart*>(object);
    if (!widget || !chart)
        return nullptr;
    return new ChartTableAccessible(widget, *chart);
}

} // namespace

void enableChartAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(chartFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void notifyChartChanged(QWidget* chart)
{
    // Without a reader, asking for the interface would only make one.
    if (!QAccessible::isActive())
        return;
    QAccessibleTableModelChangeEvent reset(chart, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
    QAccessibleEvent description(chart, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
}

} // namespace tamisko
