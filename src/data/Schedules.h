#pragma once

#include "data/GreekCalendar.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tamisko {

class BookExtension;

enum class ScheduleMode
{
    Auto,   // posted by itself up to `ahead` days before its date
    Remind, // listed as due from `ahead` days before its date until posted or skipped
};

// A movement that recurs: its template and its recurrence rule, and which of its
// occurrences have been handled (posted or skipped). An occurrence is known by its date
// from the rule, before any move to a working day or by the user.
struct Schedule final
{
    std::string name; // cp1253
    int32_t catNum = 0;
    std::optional<double> eispraxi;
    std::optional<double> pliromi;
    std::string perigrafi; // cp1253
    int32_t start = 0;     // day number; the first occurrence
    std::string rule;      // RRULE text, e.g. "FREQ=MONTHLY;BYMONTHDAY=-1"
    holidays::Shift shift = holidays::Shift::None;
    ScheduleMode mode = ScheduleMode::Remind;
    int32_t ahead = 0; // days

    // Every occurrence up to this rule date is handled.
    std::optional<int32_t> handledThrough;
    // Later occurrences handled out of turn, ascending.
    std::vector<int32_t> handledLater;
    // Pending occurrences the user gave another date: rule date -> date.
    std::map<int32_t, int32_t> moved;

    friend bool operator==(const Schedule&, const Schedule&) = default;
};

inline constexpr size_t kScheduleNameSize = 30;
inline constexpr int32_t kMaxScheduleAhead = 366;

// Nothing when the schedule can be kept, else the reason in English (rule, dates,
// texts' lengths, `ahead`, state); categories are the caller's to check.
std::string scheduleProblem(const Schedule& schedule);

// One occurrence of the schedule at `schedule` in its list.
struct Occurrence final
{
    size_t schedule = 0;
    int32_t ruleDate = 0; // its identity
    int32_t date = 0;     // moved to a working day or by the user
    bool handled = false;
    friend bool operator==(const Occurrence&, const Occurrence&) = default;
};

// Every occurrence whose date lies in [from, to], handled or not, by date and then by
// the schedules' order.
std::vector<Occurrence> occurrencesBetween(const std::vector<Schedule>& schedules, int32_t from,
                                           int32_t to);

// The pending occurrences of one schedule dated up to `last`, oldest first.
std::vector<Occurrence> pendingThrough(const std::vector<Schedule>& schedules, size_t index,
                                       int32_t last);

// What the due list shows on `today`: the pending occurrences of the reminders from
// `ahead` days before their date, by date and then by the schedules' order.
std::vector<Occurrence> dueOccurrences(const std::vector<Schedule>& schedules, int32_t today);

// What opening the book on `today` posts: the pending occurrences of the automatic
// schedules dated up to today + `ahead`, by date and then by the schedules' order.
std::vector<Occurrence> autoOccurrences(const std::vector<Schedule>& schedules, int32_t today);

// The occurrence's date after the schedule's move to a working day (not the user's).
int32_t shiftedDate(const Schedule& schedule, int32_t ruleDate);

// Marks an occurrence handled (posted or skipped) and forgets a move of it.
void markHandled(Schedule& schedule, int32_t ruleDate);
// Gives a pending occurrence another date.
void moveOccurrence(Schedule& schedule, int32_t ruleDate, int32_t date);
bool isHandled(const Schedule& schedule, int32_t ruleDate);

// The book part "schedules": decoding refuses anything malformed with an Error.
inline constexpr const char* kSchedulesPart = "schedules";
std::vector<uint8_t> encodeSchedules(const std::vector<Schedule>& schedules);
std::vector<Schedule> decodeSchedules(const std::vector<uint8_t>& bytes);
// The schedules of a book; none when it has no such part.
std::vector<Schedule> schedulesOf(const BookExtension& extension);
// Stores them in the book, removing the part when there are none.
void storeSchedules(BookExtension& extension, const std::vector<Schedule>& schedules);

} // namespace tamisko
