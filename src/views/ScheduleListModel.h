#pragma once

#include "data/RegionalSettings.h"

#include <QAbstractTableModel>

namespace tamisko {

class DataMod;

// The book's schedules, one per row, with the next date each has pending.
class ScheduleListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Name,
        Category,
        Receipt,
        Payment,
        Repeats,
        Next,
        ColumnCount
    };

    ScheduleListModel(DataMod& data, RegionalSettings settings, QObject* parent = nullptr);

    // Reads the schedules again (after any change of them).
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    DataMod& data_;
    RegionalSettings settings_;
    std::vector<QString> next_; // per schedule
};

} // namespace tamisko
