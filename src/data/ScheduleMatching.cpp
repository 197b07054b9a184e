#include "data/ScheduleMatching.h"

#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/Errors.h"
#include "data/MemTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace tamisko {
namespace {

// The amount of the row or schedule with its direction: positive for a receipt,
// negative for a payment; nothing when both or neither are there.
std::optional<double> signedAmount(const std::optional<double>& eispraxi,
                                   const std::optional<double>& pliromi)
{
    const bool in = eispraxi && *eispraxi != 0;
    const bool out = pliromi && *pliromi != 0;
    if (in == out)
        return std::nullopt;
    return in ? *eispraxi : -*pliromi;
}

bool amountsClose(double statement, double planned)
{
    return (statement > 0) == (planned > 0) &&
           std::fabs(statement - planned) <= kMatchAmountShare * std::fabs(planned) + 1e-9;
}

// The log's rows by what an auto-posted movement holds: (date, category), in row order.
std::multimap<std::pair<int32_t, int32_t>, int> movementsByDayAndCategory(MemTable& log,
                                                                          int32_t from, int32_t to)
{
    std::multimap<std::pair<int32_t, int32_t>, int> rows;
    const int date = log.fieldByName("Date").index();
    const int category = log.fieldByName("CatNum").index();
    for (int row = 0; row < log.rowCount(); ++row) {
        const Variant day = log.valueAt(row, date);
        if (day.isNullOrEmpty())
            continue;
        const auto value = static_cast<int32_t>(day.toDouble());
        if (value >= from && value <= to)
            rows.emplace(std::pair{value, log.valueAt(row, category).toInt32()}, row);
    }
    return rows;
}

std::optional<double> amountAt(MemTable& log, int row, const char* field)
{
    const Variant value = log.valueAt(row, log.fieldByName(field).index());
    return value.isNullOrEmpty() ? std::nullopt : std::optional<double>(value.toDouble());
}

// The movement an automatic schedule posts for an occurrence of that date.
MovementValues postedValues(const Schedule& schedule, int32_t date)
{
    MovementValues values;
    values.date = date;
    values.catNum = schedule.catNum;
    values.receipt = schedule.eispraxi;
    values.payment = schedule.pliromi;
    if (!schedule.perigrafi.empty())
        values.description = schedule.perigrafi;
    return values;
}

bool postedBy(MemTable& log, int row, const Schedule& schedule)
{
    const Variant text = log.valueAt(row, log.fieldByName("Perigrafi").index());
    const std::string description = text.isNullOrEmpty() ? std::string() : text.toString();
    return amountAt(log, row, "Eispraxi") == schedule.eispraxi &&
           amountAt(log, row, "Pliromi") == schedule.pliromi && description == schedule.perigrafi;
}

} // namespace

std::vector<std::optional<ScheduleMatch>> MatchScheduled(const std::vector<Schedule>& schedules,
                                                         const std::vector<StatementRow>& rows,
                                                         MemTable& log)
{
    std::vector<std::optional<ScheduleMatch>> matches(rows.size());
    if (schedules.empty() || rows.empty())
        return matches;
    const auto [first, last] = std::minmax_element(
        rows.begin(), rows.end(),
        [](const StatementRow& a, const StatementRow& b) { return a.date < b.date; });
    const int32_t from = first->date - kMatchDays;
    const int32_t to = last->date + kMatchDays;

    // The candidates: pending occurrences, and the movements of auto-posted ones.
    std::vector<ScheduleMatch> candidates;
    const auto movements = movementsByDayAndCategory(log, from, to);
    std::set<int> postedRows;
    for (const Occurrence& occurrence : occurrencesBetween(schedules, from, to)) {
        const Schedule& schedule = schedules[occurrence.schedule];
        if (!occurrence.handled) {
            candidates.push_back({ScheduleMatch::Kind::Pending, occurrence, -1});
            continue;
        }
        if (schedule.mode != ScheduleMode::Auto)
            continue;
        const auto [begin, end] = movements.equal_range({occurrence.date, schedule.catNum});
        for (auto it = begin; it != end; ++it) {
            if (!postedRows.contains(it->second) && postedBy(log, it->second, schedule)) {
                postedRows.insert(it->second);
                candidates.push_back({ScheduleMatch::Kind::AutoPosted, occurrence, it->second});
                break;
            }
        }
    }

    // Every (row, candidate) pair that fits, nearest first; each side taken once.
    std::vector<std::tuple<int32_t, double, size_t, size_t>> pairs;
    for (size_t r = 0; r < rows.size(); ++r) {
        const StatementRow& row = rows[r];
        const auto amount = signedAmount(row.eispraxi, row.pliromi);
        if (!amount)
            continue;
        for (size_t c = 0; c < candidates.size(); ++c) {
            const Occurrence& occurrence = candidates[c].occurrence;
            const Schedule& schedule = schedules[occurrence.schedule];
            const auto planned = signedAmount(schedule.eispraxi, schedule.pliromi);
            const int32_t distance = std::abs(row.date - occurrence.date);
            if (!planned || distance > kMatchDays || !amountsClose(*amount, *planned) ||
                (row.catNum && *row.catNum != schedule.catNum))
                continue;
            pairs.emplace_back(distance, std::fabs(*amount - *planned), r, c);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    std::vector<bool> taken(candidates.size());
    for (const auto& [distance, difference, r, c] : pairs) {
        if (matches[r] || taken[c])
            continue;
        matches[r] = candidates[c];
        taken[c] = true;
    }
    return matches;
}

std::vector<Change> SettleScheduleMatches(DataMod& data, const std::vector<StatementRow>& rows,
                                          const std::vector<std::optional<ScheduleMatch>>& matches,
                                          const std::vector<bool>& included)
{
    MemTable& log = data.LogTable;
    const auto settles = [&](size_t r) {
        return r < matches.size() && matches[r] && (r >= included.size() || included[r]);
    };

    // The auto-posted movements, found before anything changes: the row the matching saw
    // when it still holds them, else the first other one of the same values.
    struct Posted
    {
        size_t row;
        MovementValues before;
        int logRow = -1;
    };
    std::vector<Posted> posted;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (settles(r) && matches[r]->kind == ScheduleMatch::Kind::AutoPosted) {
            const Occurrence& occurrence = matches[r]->occurrence;
            posted.push_back(
                {r, postedValues(data.Schedules.at(occurrence.schedule), occurrence.date)});
        }
    }
    if (!posted.empty()) {
        const MovementFieldIndices fields{
            log.fieldByName("Date").index(), log.fieldByName("CatNum").index(),
            log.fieldByName("Eispraxi").index(), log.fieldByName("Pliromi").index(),
            log.fieldByName("Perigrafi").index()};
        std::unordered_map<std::string, std::vector<int>> rowsByKey;
        std::string key;
        for (const Posted& p : posted) {
            movementKey(key, p.before);
            rowsByKey.try_emplace(key);
        }
        log.forEachStoredRecord([&](int row, const RecordView& record) {
            movementKey(key, record, fields);
            if (const auto found = rowsByKey.find(key); found != rowsByKey.end())
                found->second.push_back(row);
        });
        std::set<int> taken;
        for (Posted& p : posted) {
            movementKey(key, p.before);
            const std::vector<int>& candidates = rowsByKey.at(key);
            const int seen = matches[p.row]->movementRow;
            if (std::find(candidates.begin(), candidates.end(), seen) != candidates.end() &&
                !taken.contains(seen)) {
                p.logRow = seen;
            } else {
                const auto free = std::find_if(candidates.begin(), candidates.end(),
                                               [&](int row) { return !taken.contains(row); });
                if (free == candidates.end())
                    throw Error("Η κίνηση που καταχώρισε η προγραμματισμένη κίνηση «" +
                                cp1253::messageToUtf8(
                                    data.Schedules.at(matches[p.row]->occurrence.schedule).name) +
                                "» δεν υπάρχει πια στο βιβλίο");
                p.logRow = *free;
            }
            taken.insert(p.logRow);
        }
    }

    for (size_t r = 0; r < rows.size(); ++r) {
        if (settles(r) && matches[r]->kind == ScheduleMatch::Kind::Pending)
            markHandled(data.Schedules.at(matches[r]->occurrence.schedule),
                        matches[r]->occurrence.ruleDate);
    }
    std::vector<Change> changes;
    for (const Posted& p : posted) {
        const StatementRow& row = rows[p.row];
        MovementValues after = p.before;
        after.date = row.date;
        after.receipt = row.eispraxi;
        after.payment = row.pliromi;
        if (after == p.before)
            continue; // the bank's figures are the posted ones already
        log.setRecNo(p.logRow + 1);
        log.edit();
        log.fieldByName("Date").setValue(Variant::fromDate(row.date));
        const auto set = [&](const char* field, const std::optional<double>& amount) {
            log.fieldByName(field).setValue(amount ? Variant::fromDouble(*amount)
                                                   : Variant::null());
        };
        set("Eispraxi", row.eispraxi);
        set("Pliromi", row.pliromi);
        log.post();
        changes.emplace_back(change::MovementChanged{p.before, std::move(after)});
    }
    return changes;
}

} // namespace tamisko
