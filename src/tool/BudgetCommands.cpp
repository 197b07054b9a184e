#include "analysis/core/Budget.h"
#include "analysis/core/Forecast.h"
#include "data/Cp1253.h"
#include "data/DayNumber.h"
#include "data/Format.h"
#include "tool/Commands.h"
#include "tool/DocumentJson.h"
#include "tool/Documents.h"
#include "tool/Password.h"

#include <charconv>
#include <ostream>

namespace tamisko::tool {
namespace {

constexpr int kDefaultMonths = 12;
constexpr int kMostMonths = 1200;

Month monthOption(const std::optional<std::string>& text)
{
    if (!text)
        throw UsageError("χρειάζεται --month εεεε-μμ");
    if (const auto month = Month::parse(*text))
        return *month;
    throw UsageError("--month: το " + *text + " δεν είναι μήνας εεεε-μμ");
}

int monthCount(const std::optional<std::string>& text)
{
    if (!text)
        return kDefaultMonths;
    int months = 0;
    const char* const end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, months);
    if (error != std::errc() || stop != end || months < 1 || months > kMostMonths)
        throw UsageError("--months: το " + *text + " δεν είναι αριθμός μηνών από 1 έως " +
                         std::to_string(kMostMonths));
    return months;
}

int32_t todayOption(const std::optional<std::string>& text)
{
    if (!text)
        return days::today();
    if (const auto day = parseIsoDate(*text); day && days::inValidRange(*day))
        return static_cast<int32_t>(*day);
    throw UsageError("--today: το " + *text + " δεν είναι ημερομηνία εεεε-μμ-ηη");
}

std::string amountText(Cents cents)
{
    return formatFixed(fromCents(cents), 2, '.');
}

} // namespace

// One row per budget line, in the book's order: its figures for the month.
int runBudget(const Arguments& arguments, std::ostream& out)
{
    const Month month = monthOption(arguments.month);
    const std::string password = documentPassword(arguments);
    DocumentTables tables;
    readDocument(arguments.files[0], password, tables);
    const analysis::BudgetView view =
        analysis::budgetView(tables.movements, tables.categories, tables.budgets, month, month);

    Json rows = Json::array();
    for (const analysis::BudgetViewRow& row : view.rows) {
        const analysis::BudgetFigures& f = row.figures;
        if (arguments.json) {
            rows.push_back(Json{{"CatNum", row.line.catNum},
                                {"Category", cp1253::toUtf8OrThrow(row.category)},
                                {"budget", fromCents(f.budget)},
                                {"carried", fromCents(f.carried)},
                                {"available", fromCents(f.available)},
                                {"actual", fromCents(f.actual)},
                                {"remaining", fromCents(f.remaining)}});
        } else {
            out << row.line.catNum << '\t' << cp1253::toUtf8OrThrow(row.category) << '\t'
                << amountText(f.budget) << '\t' << amountText(f.carried) << '\t'
                << amountText(f.available) << '\t' << amountText(f.actual) << '\t'
                << amountText(f.remaining) << '\n';
        }
    }
    if (arguments.json)
        out << formatJson(rows) << '\n';
    return 0;
}

// The balance at the end of each month from today's month on.
int runForecast(const Arguments& arguments, std::ostream& out)
{
    const int32_t today = todayOption(arguments.today);
    const int months = monthCount(arguments.months);
    const std::string password = documentPassword(arguments);
    DocumentTables tables;
    readDocument(arguments.files[0], password, tables);

    const Month last = Month::containing(today) + (months - 1);
    const analysis::ScheduledAmounts scheduled =
        analysis::scheduledAmounts(tables.schedules, last.lastDay());
    analysis::ForecastRequest request;
    request.today = today;
    request.months = months;
    request.lines = tables.budgets;
    request.pending = scheduled.pending;
    request.scheduledCategories = scheduled.categories;
    const analysis::BalanceCourse course = analysis::balanceCourse(tables.movements, request, 0);

    Json list = Json::array();
    for (const analysis::MonthBalance& month : course.ahead) {
        if (arguments.json)
            list.push_back(
                Json{{"month", month.month.iso()}, {"balance", fromCents(month.balance)}});
        else
            out << month.month.iso() << '\t' << amountText(month.balance) << '\n';
    }
    if (arguments.json)
        out << formatJson(list) << '\n';
    return 0;
}

} // namespace tamisko::tool
