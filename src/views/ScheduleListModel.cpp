#include "views/ScheduleListModel.h"

#include "data/DataMdl.h"
#include "data/Format.h"
#include "data/Recurrence.h"
#include "platform/Text.h"
#include "views/ScheduleText.h"

namespace tamisko {
namespace {

// The first occurrence not yet handled, by its date; nothing when the rule has ended.
std::optional<int32_t> nextPending(const Schedule& schedule)
{
    std::optional<int32_t> next;
    Recurrence(schedule.rule, schedule.start).forEach([&](int32_t ruleDate) {
        if (isHandled(schedule, ruleDate))
            return true;
        const auto moved = schedule.moved.find(ruleDate);
        next = moved != schedule.moved.end() ? moved->second : shiftedDate(schedule, ruleDate);
        return false;
    });
    return next;
}

} // namespace

ScheduleListModel::ScheduleListModel(DataMod& data, RegionalSettings settings, QObject* parent)
    : QAbstractTableModel(parent), data_(data), settings_(std::move(settings))
{}

void ScheduleListModel::refresh()
{
    beginResetModel();
    next_.clear();
    for (const Schedule& schedule : data_.Schedules) {
        const auto next = nextPending(schedule);
        next_.push_back(next ? toQString(formatDate(*next, settings_)) : QStringLiteral("—"));
    }
    endResetModel();
}

int ScheduleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(next_.size());
}

int ScheduleListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScheduleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() ||
        static_cast<size_t>(index.row()) >= data_.Schedules.size())
        return {};
    const Schedule& schedule = data_.Schedules[static_cast<size_t>(index.row())];
    if (role == Qt::TextAlignmentRole && (index.column() == Receipt || index.column() == Payment))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const auto amount = [this](const std::optional<double>& value) {
        return value ? toQString(formatAmount(*value, settings_)) : QString();
    };
    switch (index.column()) {
    case Name:
        return toQString(schedule.name);
    case Category:
        return toQString(
            data_.CatTable.lookup("CatNum", {Variant::fromInt(schedule.catNum)}, "Category")
                .toString());
    case Receipt:
        return amount(schedule.eispraxi);
    case Payment:
        return amount(schedule.pliromi);
    case Repeats:
        return describeRule(schedule.rule, settings_);
    case Next:
        return next_[static_cast<size_t>(index.row())];
    default:
        return {};
    }
}

QVariant ScheduleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList headers{QStringLiteral("Όνομα"),     QStringLiteral("Κατηγορία"),
                                     QStringLiteral("Είσπραξη"),  QStringLiteral("Πληρωμή"),
                                     QStringLiteral("Επανάληψη"), QStringLiteral("Επόμενη")};
    return headers.value(section);
}

} // namespace tamisko
