#pragma once

#include "data/ChangeHistory.h"
#include "data/Schedules.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tamisko {

class MemTable;

// A row of a bank statement as the matching sees it.
struct StatementRow final
{
    int32_t date = 0;
    std::optional<double> eispraxi;
    std::optional<double> pliromi;
    std::optional<int32_t> catNum; // where the statement's rule gives one
};

// The occurrence a statement row stands for: the same bill, paid.
struct ScheduleMatch final
{
    enum class Kind
    {
        Pending,    // not handled yet: the row's movement settles it
        AutoPosted, // already posted by its schedule: that movement takes the row's date
                    // and amount, and the row adds nothing
    };
    Kind kind = Kind::Pending;
    Occurrence occurrence;
    int movementRow = -1; // AutoPosted: the posted movement's row in the log
};

// How close a row must be to an occurrence: same direction, the same category where the
// row has one, the amount within 10 % of the schedule's, the date within 5 days.
inline constexpr double kMatchAmountShare = 0.10;
inline constexpr int32_t kMatchDays = 5;

// For each row, the occurrence it matches, if any; every occurrence and every posted
// movement is matched at most once, the nearest in date first. An auto-posted
// occurrence is found by its movement in the log: its date, category, amounts and
// description as the schedule posts them.
std::vector<std::optional<ScheduleMatch>> MatchScheduled(const std::vector<Schedule>& schedules,
                                                         const std::vector<StatementRow>& rows,
                                                         MemTable& log);

class DataMod;

// Settles what the matched rows stand for, inside the import's bulk change: a pending
// occurrence is marked handled (the row's movement, imported beside, is its payment); an
// auto-posted movement takes the row's date and amount, and the row must then not be
// imported. Rows not included are left alone. The auto-posted movements are found by
// their values, wherever the log holds them now; when one is no longer there, nothing
// changes and the Error goes on. Returns the movements' changes, for the history.
std::vector<Change> SettleScheduleMatches(DataMod& data, const std::vector<StatementRow>& rows,
                                          const std::vector<std::optional<ScheduleMatch>>& matches,
                                          const std::vector<bool>& included);

} // namespace tamisko
