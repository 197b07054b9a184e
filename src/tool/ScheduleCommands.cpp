#include "data/Cp1253.h"
#include "data/DayNumber.h"
#include "data/Format.h"
#include "data/Schedules.h"
#include "tool/Commands.h"
#include "tool/DocumentJson.h"
#include "tool/Documents.h"
#include "tool/Password.h"

#include <algorithm>
#include <functional>
#include <ostream>

namespace tamisko::tool {
namespace {

int32_t dayOption(const std::optional<std::string>& text, std::string_view option)
{
    if (!text)
        throw UsageError("χρειάζεται " + std::string(option) + " ΗΜΕΡΟΜΗΝΙΑ");
    if (const auto day = parseIsoDate(*text); day && days::inValidRange(*day))
        return static_cast<int32_t>(*day);
    throw UsageError(std::string(option) + ": το " + *text + " δεν είναι ημερομηνία εεεε-μμ-ηη");
}

Json amountJson(const std::optional<double>& amount)
{
    return amount ? Json(*amount) : Json(nullptr);
}

Json occurrenceJson(const Schedule& schedule, const Occurrence& occurrence)
{
    return Json{{"name", cp1253::toUtf8OrThrow(schedule.name)},
                {"date", isoDate(occurrence.date)},
                {"CatNum", schedule.catNum},
                {"Eispraxi", amountJson(schedule.eispraxi)},
                {"Pliromi", amountJson(schedule.pliromi)},
                {"Perigrafi", cp1253::toUtf8OrThrow(schedule.perigrafi)}};
}

std::string amountText(const std::optional<double>& amount)
{
    return amount ? formatFixed(*amount, 2, '.') : std::string();
}

// One TAB separated line per occurrence, the JSON's values in its order, then `extra`.
void writeLines(std::ostream& out, const std::vector<Schedule>& schedules,
                const std::vector<Occurrence>& occurrences,
                const std::function<std::string(const Occurrence&)>& extra)
{
    for (const Occurrence& occurrence : occurrences) {
        const Schedule& schedule = schedules[occurrence.schedule];
        out << cp1253::toUtf8OrThrow(schedule.name) << '\t' << isoDate(occurrence.date) << '\t'
            << schedule.catNum << '\t' << amountText(schedule.eispraxi) << '\t'
            << amountText(schedule.pliromi) << '\t' << cp1253::toUtf8OrThrow(schedule.perigrafi)
            << extra(occurrence) << '\n';
    }
}

} // namespace

int runSchedules(const Arguments& arguments, std::ostream& out)
{
    const int32_t from = dayOption(arguments.from, "--from");
    const int32_t to = dayOption(arguments.to, "--to");
    if (to < from)
        throw UsageError("το --to είναι πριν από το --from");
    const std::string password = documentPassword(arguments);
    DocumentTables tables;
    readDocument(arguments.files[0], password, tables);
    const std::vector<Occurrence> occurrences = occurrencesBetween(tables.schedules, from, to);
    if (arguments.json) {
        Json list = Json::array();
        for (const Occurrence& occurrence : occurrences)
            list.push_back(occurrenceJson(tables.schedules[occurrence.schedule], occurrence));
        out << formatJson(list) << '\n';
    } else {
        writeLines(out, tables.schedules, occurrences, [](const Occurrence& occurrence) {
            return occurrence.handled ? "\thandled" : "";
        });
    }
    return 0;
}

// The reminders due on the day and the automatic occurrences that opening the book in
// the program would post, by date.
int runDue(const Arguments& arguments, std::ostream& out)
{
    const int32_t today = arguments.today ? dayOption(arguments.today, "--today") : days::today();
    const std::string password = documentPassword(arguments);
    DocumentTables tables;
    readDocument(arguments.files[0], password, tables);
    std::vector<Occurrence> due = dueOccurrences(tables.schedules, today);
    const std::vector<Occurrence> automatic = autoOccurrences(tables.schedules, today);
    due.insert(due.end(), automatic.begin(), automatic.end());
    std::stable_sort(due.begin(), due.end(), [](const Occurrence& a, const Occurrence& b) {
        return a.date != b.date ? a.date < b.date : a.schedule < b.schedule;
    });
    const auto modeName = [&](const Occurrence& occurrence) {
        return tables.schedules[occurrence.schedule].mode == ScheduleMode::Auto ? "auto" : "remind";
    };
    if (arguments.json) {
        Json list = Json::array();
        for (const Occurrence& occurrence : due) {
            Json item = occurrenceJson(tables.schedules[occurrence.schedule], occurrence);
            item["mode"] = modeName(occurrence);
            item["overdue"] = occurrence.date < today;
            list.push_back(std::move(item));
        }
        out << formatJson(list) << '\n';
    } else {
        writeLines(out, tables.schedules, due, [&](const Occurrence& occurrence) {
            return std::string("\t") + modeName(occurrence) +
                   (occurrence.date < today ? "\toverdue" : "");
        });
    }
    return 0;
}

} // namespace tamisko::tool
