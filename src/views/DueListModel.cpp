#include "views/DueListModel.h"

#include "data/DataMdl.h"
#include "data/Format.h"
#include "data/Variant.h"
#include "platform/Text.h"

#include <cmath>
#include <QBrush>
#include <QColor>

namespace tamisko {

DueListModel::DueListModel(DataMod& data, RegionalSettings settings, QObject* parent)
    : QAbstractTableModel(parent), data_(data), settings_(std::move(settings))
{}

void DueListModel::refresh(int32_t today)
{
    beginResetModel();
    today_ = today;
    rows_.clear();
    for (const Occurrence& occurrence : dueOccurrences(data_.Schedules, today))
        rows_.push_back({occurrence, postingOf(data_.Schedules, occurrence)});
    endResetModel();
}

int DueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DueListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString DueListModel::amountText(const std::optional<double>& amount) const
{
    return amount ? toQString(formatAmount(*amount, settings_)) : QString();
}

QVariant DueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = rows_[static_cast<size_t>(index.row())];
    const Schedule& schedule = data_.Schedules.at(row.due.schedule);
    if (role == Qt::ForegroundRole && row.due.date < today_)
        return QBrush(QColor(176, 0, 32)); // overdue
    if (role == Qt::ToolTipRole && row.due.date < today_)
        return QStringLiteral("Εκπρόθεσμη");
    if (role == Qt::TextAlignmentRole && (index.column() == Receipt || index.column() == Payment))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Date:
        return toQString(formatDate(row.due.date, settings_));
    case Name:
        return toQString(schedule.name);
    case Category:
        return toQString(
            data_.CatTable.lookup("CatNum", {Variant::fromInt(schedule.catNum)}, "Category")
                .toString());
    case Receipt:
        return amountText(row.posting.eispraxi);
    case Payment:
        return amountText(row.posting.pliromi);
    case Description:
        return toQString(schedule.perigrafi);
    default:
        return {};
    }
}

QVariant DueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList headers{QStringLiteral("Ημέρα"),     QStringLiteral("Όνομα"),
                                     QStringLiteral("Κατηγορία"), QStringLiteral("Είσπραξη"),
                                     QStringLiteral("Πληρωμή"),   QStringLiteral("Περιγραφή")};
    return headers.value(section);
}

Qt::ItemFlags DueListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == Receipt || index.column() == Payment)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DueListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() ||
        (index.column() != Receipt && index.column() != Payment))
        return false;
    std::optional<double> amount;
    const QString text = value.toString().trimmed();
    if (!text.isEmpty()) {
        double number = 0;
        if (!parseNumber(text.toStdString(), number) || !std::isfinite(number))
            return false;
        amount = number;
    }
    Posting& posting = rows_[static_cast<size_t>(index.row())].posting;
    (index.column() == Receipt ? posting.eispraxi : posting.pliromi) = amount;
    emit dataChanged(index, index);
    return true;
}

} // namespace tamisko
