#include "tool/BudgetJson.h"

#include "data/Errors.h"

#include <cmath>

namespace tamisko::tool {
namespace {

[[noreturn]] void fail(size_t index, const std::string& key, const std::string& why)
{
    throw Error("budgets[" + std::to_string(index) + "]" + (key.empty() ? "" : "." + key) + ": " +
                why);
}

Cents centsOf(const Json& value, size_t index, const std::string& key)
{
    if (!value.is_number())
        fail(index, key, "αναμενόταν ποσό");
    const double amount = value.get<double>();
    if (!std::isfinite(amount) || amount < 0 || amount > fromCents(kMaxBudgetAmount))
        fail(index, key, "αναμενόταν ποσό από 0 έως 100000000000");
    const Cents cents = toCents(amount);
    // Amounts are whole cents: a third decimal would be lost without a word.
    if (std::fabs(amount * 100.0 - static_cast<double>(cents)) > 1e-6 * std::max(1.0, amount))
        fail(index, key, "αναμενόταν ποσό σε ακέραια λεπτά");
    return cents;
}

} // namespace

Json budgetLineToJson(const BudgetLine& line)
{
    Json json = Json::object();
    json["CatNum"] = line.catNum;
    json["kind"] = line.kind == BudgetKind::Payments ? "payments" : "receipts";
    json["from"] = line.from.iso();
    if (line.amounts.isMonthly()) {
        json["monthly"] = fromCents(line.amounts.forMonth(1));
    } else {
        Json months = Json::array();
        for (const Cents amount : line.amounts.all())
            months.push_back(fromCents(amount));
        json["months"] = std::move(months);
    }
    json["carry"] = line.carry;
    return json;
}

BudgetLine budgetLineFromJson(const Json& json, size_t index)
{
    if (!json.is_object())
        fail(index, "", "αναμενόταν αντικείμενο");
    for (const auto& item : json.items()) {
        const std::string& key = item.key();
        if (key != "CatNum" && key != "kind" && key != "from" && key != "monthly" &&
            key != "months" && key != "carry")
            fail(index, key, "άγνωστο κλειδί");
    }
    for (const char* key : {"CatNum", "kind", "from", "carry"}) {
        if (!json.contains(key))
            fail(index, key, "λείπει");
    }
    BudgetLine line;
    const Json& catNum = json.at("CatNum");
    if (!catNum.is_number_integer() || catNum.get<int64_t>() < INT32_MIN ||
        catNum.get<int64_t>() > INT32_MAX)
        fail(index, "CatNum", "αναμενόταν ακέραιος 32 bit");
    line.catNum = static_cast<int32_t>(catNum.get<int64_t>());

    const Json& kind = json.at("kind");
    if (kind == "payments")
        line.kind = BudgetKind::Payments;
    else if (kind == "receipts")
        line.kind = BudgetKind::Receipts;
    else
        fail(index, "kind", "αναμενόταν \"payments\" ή \"receipts\"");

    const Json& from = json.at("from");
    const auto month = from.is_string() ? Month::parse(from.get<std::string>()) : std::nullopt;
    if (!month)
        fail(index, "from", "αναμενόταν μήνας εεεε-μμ στα έτη 1 έως 9999");
    line.from = *month;

    if (json.contains("monthly") == json.contains("months"))
        fail(index, "", "αναμενόταν ή \"monthly\" ή \"months\"");
    if (json.contains("monthly")) {
        line.amounts = BudgetAmounts::monthly(centsOf(json.at("monthly"), index, "monthly"));
    } else {
        const Json& months = json.at("months");
        if (!months.is_array() || months.size() != 12)
            fail(index, "months", "αναμένονταν δώδεκα ποσά, από Ιανουάριο έως Δεκέμβριο");
        std::array<Cents, 12> amounts{};
        for (size_t i = 0; i < 12; ++i)
            amounts[i] = centsOf(months[i], index, "months[" + std::to_string(i) + "]");
        line.amounts = BudgetAmounts::byMonth(amounts);
    }

    const Json& carry = json.at("carry");
    if (!carry.is_boolean())
        fail(index, "carry", "αναμενόταν true ή false");
    line.carry = carry.get<bool>();
    return line;
}

std::vector<BudgetLine> budgetsFromJson(const Json& json, const std::set<int64_t>& categories)
{
    if (!json.is_array())
        throw Error("budgets: αναμενόταν λίστα");
    std::vector<BudgetLine> lines;
    std::set<int32_t> seen;
    for (size_t i = 0; i < json.size(); ++i) {
        BudgetLine line = budgetLineFromJson(json[i], i);
        if (!categories.contains(line.catNum))
            fail(i, "CatNum", "δεν είναι αριθμός κατηγορίας του βιβλίου");
        if (!seen.insert(line.catNum).second)
            fail(i, "CatNum", "η κατηγορία έχει ήδη γραμμή προϋπολογισμού");
        lines.push_back(line);
    }
    return lines;
}

} // namespace tamisko::tool
