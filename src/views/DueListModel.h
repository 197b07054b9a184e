#pragma once

#include "data/RegionalSettings.h"
#include "data/ScheduledPosting.h"

#include <QAbstractTableModel>
#include <vector>

namespace tamisko {

class DataMod;

// The occurrences due on a day, one per row, each with the amounts it would be posted
// with: those of its schedule until the user types others (an estimated bill).
class DueListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Date,
        Name,
        Category,
        Receipt,
        Payment,
        Description,
        ColumnCount
    };

    DueListModel(DataMod& data, RegionalSettings settings, QObject* parent = nullptr);

    // Reads the due occurrences again; amounts typed before are dropped.
    void refresh(int32_t today);
    int32_t today() const { return today_; }

    const Occurrence& occurrence(int row) const { return rows_.at(static_cast<size_t>(row)).due; }
    const Posting& posting(int row) const { return rows_.at(static_cast<size_t>(row)).posting; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The amounts: a number in either decimal sign, or empty for none; other text is
    // refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Row
    {
        Occurrence due;
        Posting posting;
    };
    QString amountText(const std::optional<double>& amount) const;

    DataMod& data_;
    RegionalSettings settings_;
    int32_t today_ = 0;
    std::vector<Row> rows_;
};

} // namespace tamisko
