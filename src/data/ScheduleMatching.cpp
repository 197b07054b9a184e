#include "data/ScheduleMatching.h"

#include "data/DataMdl.h"
#include "data/MemTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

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

void SettleScheduleMatches(DataMod& data, const std::vector<StatementRow>& rows,
                           const std::vector<std::optional<ScheduleMatch>>& matches,
                           const std::vector<bool>& included)
{
    MemTable& log = data.LogTable;
    for (size_t r = 0; r < rows.size() && r < matches.size(); ++r) {
        if (!matches[r] || (r < included.size() && !included[r]))
            continue;
        const ScheduleMatch& match = *matches[r];
        if (match.kind == ScheduleMatch::Kind::Pending) {
            markHandled(data.Schedules.at(match.occurrence.schedule), match.occurrence.ruleDate);
            continue;
        }
        const StatementRow& row = rows[r];
        log.setRecNo(match.movementRow + 1);
        log.edit();
        log.fieldByName("Date").setValue(Variant::fromDate(row.date));
        const auto set = [&](const char* field, const std::optional<double>& amount) {
            log.fieldByName(field).setValue(amount ? Variant::fromDouble(*amount)
                                                   : Variant::null());
        };
        set("Eispraxi", row.eispraxi);
        set("Pliromi", row.pliromi);
        log.post();
    }
}

} // namespace tamisko
