#include "data/ScheduledPosting.h"

#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/Errors.h"

#include <algorithm>

namespace tamisko {
namespace {

bool hasCategory(DataMod& data, int32_t catNum)
{
    return !data.CatTable.lookup("CatNum", {Variant::fromInt(catNum)}, "CatNum").isNullOrEmpty();
}

void setAmount(Field& field, const std::optional<double>& amount)
{
    if (amount)
        field.setAsFloat(*amount);
    else
        field.setValue(Variant::null());
}

} // namespace

Posting postingOf(const std::vector<Schedule>& schedules, const Occurrence& occurrence)
{
    const Schedule& schedule = schedules.at(occurrence.schedule);
    return {occurrence.schedule, occurrence.ruleDate, occurrence.date, schedule.eispraxi,
            schedule.pliromi};
}

void PostOccurrences(DataMod& data, const std::vector<Posting>& postings)
{
    if (postings.empty())
        return;
    for (const Posting& posting : postings) {
        const Schedule& schedule = data.Schedules.at(posting.schedule);
        if (!hasCategory(data, schedule.catNum))
            throw Error("Η κατηγορία της προγραμματισμένης κίνησης «" +
                        cp1253::messageToUtf8(schedule.name) + "» δεν υπάρχει πια στο βιβλίο");
    }
    const std::optional<std::vector<uint8_t>> schedulesBefore = data.Part(kSchedulesPart);
    std::vector<MovementValues> posted;
    data.BulkChange([&] {
        MemTable& log = data.LogTable;
        for (const Posting& posting : postings) {
            Schedule& schedule = data.Schedules[posting.schedule];
            log.append();
            log.fieldByName("Date").setValue(Variant::fromDate(posting.date));
            log.fieldByName("CatNum").setAsInteger(schedule.catNum);
            setAmount(log.fieldByName("Eispraxi"), posting.eispraxi);
            setAmount(log.fieldByName("Pliromi"), posting.pliromi);
            if (schedule.perigrafi.empty())
                log.fieldByName("Perigrafi").setValue(Variant::null());
            else
                log.fieldByName("Perigrafi").setAsString(schedule.perigrafi);
            log.post();
            posted.push_back(data.CurrentMovementValues());
            // Marked at once: a later failure must not post this one a second time.
            markHandled(schedule, posting.ruleDate);
        }
    });
    const size_t count = posted.size();
    data.RecordStep(
        count == 1 ? "Καταχώριση 1 προγραμματισμένης κίνησης"
                   : "Καταχώριση " + std::to_string(count) + " προγραμματισμένων κινήσεων",
        {change::MovementsAdded{std::move(posted)},
         change::PartChanged{kSchedulesPart, schedulesBefore, data.Part(kSchedulesPart)}});
}

std::vector<Posting> PostAutomaticOccurrences(DataMod& data, int32_t today)
{
    std::vector<Posting> postings;
    for (const Occurrence& occurrence : autoOccurrences(data.Schedules, today)) {
        if (hasCategory(data, data.Schedules[occurrence.schedule].catNum))
            postings.push_back(postingOf(data.Schedules, occurrence));
    }
    PostOccurrences(data, postings);
    return postings;
}

void SkipOccurrences(DataMod& data, const std::vector<Occurrence>& occurrences)
{
    if (occurrences.empty())
        return;
    for (const Occurrence& occurrence : occurrences)
        markHandled(data.Schedules.at(occurrence.schedule), occurrence.ruleDate);
    data.SchedulesChanged(describe::skippedOccurrences(occurrences.size()));
}

void MoveOccurrences(DataMod& data, const std::vector<Occurrence>& occurrences, int32_t date)
{
    if (occurrences.empty())
        return;
    for (const Occurrence& occurrence : occurrences)
        moveOccurrence(data.Schedules.at(occurrence.schedule), occurrence.ruleDate, date);
    data.SchedulesChanged(describe::movedOccurrences(occurrences.size()));
}

} // namespace tamisko
