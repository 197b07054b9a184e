#pragma once

#include "platform/db/CallbackDataLink.h"

#include <functional>
#include <QAbstractTableModel>
#include <vector>

namespace tamisko {

// A memory table as an item model: one column per visible field, one row per record in
// the table's physical order (or per chosen record), and a pending new record as an extra
// last row. Cells are
// read straight from the table when a view asks for them, so only the rows on screen
// are touched, however long the table. The model follows the table's cursor and edits
// its current record; it holds no copy of any value.
class TableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Indicator
    {
        None,
        Current,
        Editing,
        Inserting
    };

    explicit TableModel(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return link_.dataSource(); }
    MemTable* table() const { return link_.active() ? link_.table() : nullptr; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }

    // Chooses the records shown: the physical rows of the table, ascending, or nullptr
    // for every record. Asked again whenever the table tells of a change, so that it can
    // follow edits and sorts; the rows must stay valid until it is asked again.
    using RowChooser = std::function<const std::vector<int>*(MemTable&)>;
    void setRowChooser(RowChooser chooser);
    // Asks the chooser again and shows its rows (the chosen records changed).
    void refreshRows() { resync(); }
    // The table's physical row of a model row, and the model row of a physical row (-1
    // when that record is not shown).
    int tableRow(int row) const;
    int modelRow(int tableRow) const;

    // The text a cell shows and a screen reader reads, for a field and a value; the
    // field's display text when none is set.
    using CellText = std::function<QString(const Field&, const Variant&)>;
    void setCellText(CellText text);
    // What a screen reader calls a column whose title is short or shared with another;
    // the title when none is set.
    using ColumnName = std::function<QString(const Field&)>;
    void setColumnName(ColumnName name);
    // The tooltip of every column title; none when empty.
    void setTitleHint(const QString& hint);

    // The field shown in a column; nullptr for none.
    Field* fieldAt(int column) const;
    int columnOf(const Field& field) const;
    // The row of the table's current record; -1 when the table is empty or detached.
    int cursorRow() const;
    Indicator indicator(int row) const;
    // Moves the table's cursor to the record of a row (a pending record is posted or
    // dropped by the table first). False, after reporting why, when the table refused.
    bool moveTo(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The table's cursor moved to another row (or the rows were reread).
    void cursorMoved(int row);
    // The columns were set anew (another table, or other fields shown).
    void columnsChanged();

private:
    void dataEvent(DataEvent event, const Field* field);
    void resync();
    bool pendingRow() const;
    Variant valueAt(int row, const Field& field) const;

    int shownRecords() const;

    CallbackDataLink link_;
    RowChooser chooser_;
    CellText cellText_;
    ColumnName columnName_;
    QString titleHint_;
    const std::vector<int>* chosen_ = nullptr; // nullptr: every record
    std::vector<int> columns_;                 // field index per column
    int rows_ = 0;                             // rows the views know about
    int shownCursor_ = -1;
    DataSetState shownState_ = DataSetState::Inactive;
    bool readOnly_ = false;
};

} // namespace tamisko
