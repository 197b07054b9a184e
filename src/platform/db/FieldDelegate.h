#pragma once

#include <functional>
#include <QList>
#include <QStyledItemDelegate>
#include <utility>

namespace tamisko {

class Field;
class TableModel;

// The places (start, length) of a cell's text to mark, for a field and the cell's text.
using CellMarker = std::function<QList<std::pair<int, int>>(const Field&, const QString&)>;

// The in-place editors of a data grid: a drop-down list of the lookup table's names
// for lookup fields, a line edit that accepts only what the field can hold otherwise.
// Cells paint their text with the places a marker gives highlighted.
class FieldDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FieldDelegate(TableModel& model, QObject* parent = nullptr);

    void setMarker(CellMarker marker) { marker_ = std::move(marker); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    TableModel& model_;
    CellMarker marker_;
};

} // namespace tamisko
