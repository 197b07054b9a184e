#include "data/Schedules.h"

#include "data/BookExtension.h"
#include "data/ByteStream.h"
#include "data/DayNumber.h"
#include "data/Errors.h"
#include "data/RecordStream.h"
#include "data/Recurrence.h"
#include "data/Variant.h"

#include <algorithm>
#include <cmath>

namespace tamisko {
namespace {

// An occurrence moved to a working day lands at most this many days from its rule date
// (Easter's Friday to Monday, or Christmas beside a weekend).
constexpr int32_t kLongestShift = 10;

int32_t dateOf(const Schedule& schedule, int32_t ruleDate)
{
    if (const auto move = schedule.moved.find(ruleDate); move != schedule.moved.end())
        return move->second;
    return shiftedDate(schedule, ruleDate);
}

void orderByDateThenSchedule(std::vector<Occurrence>& occurrences)
{
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const Occurrence& a, const Occurrence& b) {
                         if (a.date != b.date)
                             return a.date < b.date;
                         if (a.schedule != b.schedule)
                             return a.schedule < b.schedule;
                         return a.ruleDate < b.ruleDate;
                     });
}

// Calls visit for the rule dates of one schedule from `first` on whose date can be at
// most `last`, in rule order: those up to `last` and the few a move to a working day or by
// the user can bring back to it.
template<typename Visit>
void forEachUpTo(const Schedule& schedule, int32_t first, int32_t last, Visit visit)
{
    int32_t ruleLimit = last + kLongestShift;
    if (!schedule.moved.empty())
        ruleLimit = std::max(ruleLimit, schedule.moved.rbegin()->first);
    const Recurrence recurrence(schedule.rule, schedule.start);
    recurrence.forEachFrom(first, [&](int32_t ruleDate) {
        if (ruleDate > ruleLimit)
            return false;
        visit(ruleDate);
        return true;
    });
}

[[noreturn]] void malformed(const std::string& why)
{
    throw Error("Οι προγραμματισμένες κινήσεις του βιβλίου δεν διαβάζονται: " + why);
}

Variant optionalAmount(const std::optional<double>& amount)
{
    return amount ? Variant::fromDouble(*amount) : Variant::null();
}

void expectType(const Variant& value, VarType type, const char* what)
{
    if (value.type() != type)
        malformed(std::string(what) + " έχει λάθος τύπο");
}

std::optional<double> readAmount(const Variant& value, const char* what)
{
    if (value.isNull())
        return std::nullopt;
    expectType(value, VarType::Double, what);
    return value.toDouble();
}

int32_t readDay(const Variant& value, const char* what)
{
    expectType(value, VarType::Date, what);
    const double day = value.toDouble();
    if (!days::inValidRange(day) || day != std::floor(day))
        malformed(std::string(what) + " δεν είναι ολόκληρη ημέρα στα έτη 1 έως 9999");
    return static_cast<int32_t>(day);
}

int32_t readCount(const Variant& value, const ByteStream& stream, const char* what)
{
    expectType(value, VarType::Integer, what);
    const int32_t count = value.toInt32();
    // Every listed value takes at least one byte: a larger count cannot be true.
    if (count < 0 || count > stream.size() - stream.position())
        malformed(std::string(what) + " είναι εκτός ορίων");
    return count;
}

constexpr int32_t kPartVersion = 1;
constexpr size_t kFixedValues = 13;

} // namespace

int32_t shiftedDate(const Schedule& schedule, int32_t ruleDate)
{
    const int32_t date = holidays::shiftToWorkingDay(ruleDate, schedule.shift);
    return days::inValidRange(date) ? date : ruleDate;
}

std::string scheduleProblem(const Schedule& schedule)
{
    if (schedule.name.empty())
        return "η προγραμματισμένη κίνηση χρειάζεται όνομα";
    if (schedule.name.size() > kScheduleNameSize)
        return "το όνομα είναι μεγαλύτερο από " + std::to_string(kScheduleNameSize) + " χαρακτήρες";
    if (schedule.perigrafi.size() > 200)
        return "η περιγραφή είναι μεγαλύτερη από 200 χαρακτήρες";
    for (const auto& amount : {schedule.eispraxi, schedule.pliromi}) {
        if (amount && !std::isfinite(*amount))
            return "ένα ποσό δεν είναι πεπερασμένος αριθμός";
    }
    if (!days::inValidRange(schedule.start))
        return "η ημερομηνία έναρξης είναι εκτός των ετών 1 έως 9999";
    if (schedule.ahead < 0 || schedule.ahead > kMaxScheduleAhead)
        return "το ahead πρέπει να είναι από 0 έως " + std::to_string(kMaxScheduleAhead) +
               " ημέρες";
    if (std::string problem = Recurrence::problemWith(schedule.rule); !problem.empty())
        return problem;
    if (!std::is_sorted(schedule.handledLater.begin(), schedule.handledLater.end()) ||
        std::adjacent_find(schedule.handledLater.begin(), schedule.handledLater.end()) !=
            schedule.handledLater.end())
        return "οι τακτοποιημένες εμφανίσεις δεν είναι σε αύξουσα σειρά";
    for (const auto& [ruleDate, date] : schedule.moved) {
        if (!days::inValidRange(ruleDate) || !days::inValidRange(date))
            return "μια μετακινημένη εμφάνιση είναι εκτός των ετών 1 έως 9999";
    }
    return {};
}

bool isHandled(const Schedule& schedule, int32_t ruleDate)
{
    return (schedule.handledThrough && ruleDate <= *schedule.handledThrough) ||
           std::binary_search(schedule.handledLater.begin(), schedule.handledLater.end(), ruleDate);
}

void markHandled(Schedule& schedule, int32_t ruleDate)
{
    schedule.moved.erase(ruleDate);
    if (isHandled(schedule, ruleDate))
        return;
    schedule.handledLater.insert(
        std::upper_bound(schedule.handledLater.begin(), schedule.handledLater.end(), ruleDate),
        ruleDate);
    // Occurrences handled in turn fold into handledThrough, which keeps the state small.
    const Recurrence recurrence(schedule.rule, schedule.start);
    const int32_t first = schedule.handledThrough ? *schedule.handledThrough + 1 : schedule.start;
    recurrence.forEachFrom(first, [&](int32_t day) {
        if (schedule.handledThrough && day <= *schedule.handledThrough)
            return true;
        const auto later =
            std::lower_bound(schedule.handledLater.begin(), schedule.handledLater.end(), day);
        if (later == schedule.handledLater.end() || *later != day)
            return false;
        schedule.handledThrough = day;
        schedule.handledLater.erase(later);
        return !schedule.handledLater.empty();
    });
}

void moveOccurrence(Schedule& schedule, int32_t ruleDate, int32_t date)
{
    if (!days::inValidRange(date))
        throw Error("η νέα ημερομηνία είναι εκτός των ετών 1 έως 9999");
    if (isHandled(schedule, ruleDate))
        throw Error("η εμφάνιση έχει ήδη τακτοποιηθεί");
    schedule.moved[ruleDate] = date;
}

std::vector<Occurrence> occurrencesBetween(const std::vector<Schedule>& schedules, int32_t from,
                                           int32_t to)
{
    std::vector<Occurrence> found;
    for (size_t i = 0; i < schedules.size(); ++i) {
        const Schedule& schedule = schedules[i];
        // A rule date lands at most kLongestShift days from its date, unless the user moved it.
        int32_t first = from - kLongestShift;
        if (!schedule.moved.empty())
            first = std::min(first, schedule.moved.begin()->first);
        forEachUpTo(schedule, first, to, [&](int32_t ruleDate) {
            const int32_t date = dateOf(schedule, ruleDate);
            if (date >= from && date <= to)
                found.push_back({i, ruleDate, date, isHandled(schedule, ruleDate)});
        });
    }
    orderByDateThenSchedule(found);
    return found;
}

std::vector<Occurrence> pendingThrough(const std::vector<Schedule>& schedules, size_t index,
                                       int32_t last)
{
    std::vector<Occurrence> found;
    const Schedule& schedule = schedules.at(index);
    // Every rule date up to handledThrough is handled: the walk starts after it.
    const int32_t first = schedule.handledThrough ? *schedule.handledThrough + 1 : schedule.start;
    forEachUpTo(schedule, first, last, [&](int32_t ruleDate) {
        const int32_t date = dateOf(schedule, ruleDate);
        if (date <= last && !isHandled(schedule, ruleDate))
            found.push_back({index, ruleDate, date, false});
    });
    std::stable_sort(found.begin(), found.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.date < b.date; });
    return found;
}

namespace {

std::vector<Occurrence> pendingOfMode(const std::vector<Schedule>& schedules, int32_t today,
                                      ScheduleMode mode)
{
    std::vector<Occurrence> found;
    for (size_t i = 0; i < schedules.size(); ++i) {
        if (schedules[i].mode != mode)
            continue;
        const std::vector<Occurrence> pending =
            pendingThrough(schedules, i, today + schedules[i].ahead);
        found.insert(found.end(), pending.begin(), pending.end());
    }
    orderByDateThenSchedule(found);
    return found;
}

} // namespace

std::vector<Occurrence> dueOccurrences(const std::vector<Schedule>& schedules, int32_t today)
{
    return pendingOfMode(schedules, today, ScheduleMode::Remind);
}

std::vector<Occurrence> autoOccurrences(const std::vector<Schedule>& schedules, int32_t today)
{
    return pendingOfMode(schedules, today, ScheduleMode::Auto);
}

std::vector<uint8_t> encodeSchedules(const std::vector<Schedule>& schedules)
{
    ByteStream stream;
    const Variant head[] = {Variant::fromInt(kPartVersion),
                            Variant::fromInt(static_cast<int32_t>(schedules.size()))};
    WriteValueRow(stream, head);
    for (const Schedule& schedule : schedules) {
        const Variant fixed[kFixedValues] = {
            Variant::fromString(schedule.name),
            Variant::fromInt(schedule.catNum),
            optionalAmount(schedule.eispraxi),
            optionalAmount(schedule.pliromi),
            Variant::fromString(schedule.perigrafi),
            Variant::fromDate(schedule.start),
            Variant::fromString(schedule.rule),
            Variant::fromByte(static_cast<uint8_t>(schedule.shift)),
            Variant::fromByte(static_cast<uint8_t>(schedule.mode)),
            Variant::fromInt(schedule.ahead),
            schedule.handledThrough ? Variant::fromDate(*schedule.handledThrough) : Variant::null(),
            Variant::fromInt(static_cast<int32_t>(schedule.handledLater.size())),
            Variant::fromInt(static_cast<int32_t>(schedule.moved.size())),
        };
        WriteValueRow(stream, fixed);
        std::vector<Variant> dates;
        for (const int32_t day : schedule.handledLater)
            dates.push_back(Variant::fromDate(day));
        for (const auto& [ruleDate, date] : schedule.moved) {
            dates.push_back(Variant::fromDate(ruleDate));
            dates.push_back(Variant::fromDate(date));
        }
        WriteValueRow(stream, dates);
    }
    return std::move(stream.bytes());
}

std::vector<Schedule> decodeSchedules(const std::vector<uint8_t>& bytes)
{
    ByteStream stream(bytes);
    std::vector<Schedule> schedules;
    try {
        Variant head[2];
        ReadValueRow(stream, head);
        expectType(head[0], VarType::Integer, "η έκδοση");
        if (head[0].toInt32() != kPartVersion)
            throw NewerFormatError(
                "Οι προγραμματισμένες κινήσεις του βιβλίου δεν διαβάζονται: γράφτηκαν από "
                "νεότερη έκδοση του προγράμματος");
        const int32_t count =
            readCount(head[1], stream, "το πλήθος των προγραμματισμένων κινήσεων");
        for (int32_t n = 0; n < count; ++n) {
            Variant fixed[kFixedValues];
            ReadValueRow(stream, fixed);
            Schedule schedule;
            expectType(fixed[0], VarType::String, "το όνομα");
            schedule.name = fixed[0].toString();
            expectType(fixed[1], VarType::Integer, "η κατηγορία");
            schedule.catNum = fixed[1].toInt32();
            schedule.eispraxi = readAmount(fixed[2], "η είσπραξη");
            schedule.pliromi = readAmount(fixed[3], "η πληρωμή");
            expectType(fixed[4], VarType::String, "η περιγραφή");
            schedule.perigrafi = fixed[4].toString();
            schedule.start = readDay(fixed[5], "η ημερομηνία έναρξης");
            expectType(fixed[6], VarType::String, "ο κανόνας επανάληψης");
            schedule.rule = fixed[6].toString();
            expectType(fixed[7], VarType::Integer, "η μετάθεση");
            expectType(fixed[8], VarType::Integer, "ο τρόπος καταχώρισης");
            if (fixed[7].toInt32() > 2 || fixed[8].toInt32() > 1)
                malformed("μια μετάθεση ή ένας τρόπος καταχώρισης είναι άγνωστος");
            schedule.shift = static_cast<holidays::Shift>(fixed[7].toInt32());
            schedule.mode = static_cast<ScheduleMode>(fixed[8].toInt32());
            expectType(fixed[9], VarType::Integer, "το πλήθος ημερών νωρίτερα");
            schedule.ahead = fixed[9].toInt32();
            if (!fixed[10].isNull())
                schedule.handledThrough = readDay(fixed[10], "μια τακτοποιημένη ημερομηνία");
            const int32_t handledCount =
                readCount(fixed[11], stream, "το πλήθος των τακτοποιημένων ημερομηνιών");
            const int32_t movedCount =
                readCount(fixed[12], stream, "το πλήθος των μετακινημένων ημερομηνιών");
            std::vector<Variant> dates(static_cast<size_t>(handledCount) + 2 * movedCount);
            ReadValueRow(stream, dates);
            for (int32_t i = 0; i < handledCount; ++i)
                schedule.handledLater.push_back(readDay(dates[i], "μια τακτοποιημένη ημερομηνία"));
            for (int32_t i = 0; i < movedCount; ++i)
                schedule
                    .moved[readDay(dates[handledCount + 2 * i], "μια μετακινημένη ημερομηνία")] =
                    readDay(dates[handledCount + 2 * i + 1], "μια μετακινημένη ημερομηνία");
            if (schedule.moved.size() != static_cast<size_t>(movedCount))
                malformed("μια εμφάνιση μετακινείται δύο φορές");
            if (const std::string problem = scheduleProblem(schedule); !problem.empty())
                malformed(problem);
            schedules.push_back(std::move(schedule));
        }
    } catch (const NewerFormatError&) {
        throw;
    } catch (const Error& error) {
        const std::string message = error.what();
        if (message.starts_with("Οι προγραμματισμένες κινήσεις του βιβλίου δεν διαβάζονται"))
            throw;
        malformed(message);
    }
    if (stream.position() != stream.size())
        malformed("ακολουθούν bytes μετά την τελευταία προγραμματισμένη κίνηση");
    return schedules;
}

std::vector<Schedule> schedulesOf(const BookExtension& extension)
{
    const std::vector<uint8_t>* part = extension.find(kSchedulesPart);
    return part ? decodeSchedules(*part) : std::vector<Schedule>{};
}

void storeSchedules(BookExtension& extension, const std::vector<Schedule>& schedules)
{
    if (schedules.empty())
        extension.remove(kSchedulesPart);
    else
        extension.set(kSchedulesPart, encodeSchedules(schedules));
}

} // namespace tamisko
