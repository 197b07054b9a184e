#pragma once

#include "data/Schedules.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tamisko {

class DataMod;

// One occurrence to post as an ordinary movement: its schedule's category and
// description, the date and amounts given (the due list lets the user change them).
struct Posting final
{
    size_t schedule = 0;
    int32_t ruleDate = 0;
    int32_t date = 0;
    std::optional<double> eispraxi;
    std::optional<double> pliromi;
};

// The posting of an occurrence as its schedule has it.
Posting postingOf(const std::vector<Schedule>& schedules, const Occurrence& occurrence);

// Appends one movement per posting and marks each occurrence handled, as one change of
// the book (one modified mark, one new summary). A schedule whose category is no longer
// in the book is an Error before anything changes.
void PostOccurrences(DataMod& data, const std::vector<Posting>& postings);

// Posts what the automatic schedules have due by `today` (their date up to today +
// `ahead`) and returns it, by date; nothing changes when nothing is due. Schedules whose
// category is gone are left pending.
std::vector<Posting> PostAutomaticOccurrences(DataMod& data, int32_t today);

// Marks the occurrences handled without a movement.
void SkipOccurrences(DataMod& data, const std::vector<Occurrence>& occurrences);
// Gives the pending occurrences another date.
void MoveOccurrences(DataMod& data, const std::vector<Occurrence>& occurrences, int32_t date);

} // namespace tamisko
