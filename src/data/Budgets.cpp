#include "data/Budgets.h"

#include "data/BookExtension.h"
#include "data/ByteStream.h"
#include "data/Errors.h"
#include "data/RecordStream.h"
#include "data/Variant.h"

#include <algorithm>
#include <cmath>

namespace tamisko {
namespace {

constexpr int32_t kPartVersion = 1;
// Per line: category, kind, first month, carry, monthly, then one or twelve amounts.
constexpr size_t kFixedValues = 5;

[[noreturn]] void malformed(const std::string& why)
{
    throw Error("Οι προϋπολογισμοί του βιβλίου δεν διαβάζονται: " + why + ".");
}

int32_t integerOf(const Variant& value, const char* what)
{
    if (value.type() != VarType::Integer)
        malformed(std::string(what) + " δεν είναι αριθμός");
    return value.toInt32();
}

bool flagOf(const Variant& value, const char* what)
{
    if (value.type() != VarType::Boolean)
        malformed(std::string(what) + " δεν είναι ναι ή όχι");
    return value.toBool();
}

Cents amountOf(const Variant& value)
{
    if (value.type() != VarType::Currency || value.currencyScaled() % 100 != 0)
        malformed("ένα ποσό δεν είναι ακέραια λεπτά");
    return value.currencyScaled() / 100;
}

// Months are stored as "yyyy-mm" would read: year * 100 + month.
int32_t monthCode(Month month)
{
    return month.year() * 100 + month.month();
}

} // namespace

Cents toCents(double amount)
{
    return std::llround(amount * 100.0);
}

double fromCents(Cents cents)
{
    return static_cast<double>(cents) / 100.0;
}

BudgetAmounts BudgetAmounts::monthly(Cents amount)
{
    BudgetAmounts amounts;
    amounts.amounts_.fill(amount);
    return amounts;
}

BudgetAmounts BudgetAmounts::byMonth(const std::array<Cents, 12>& values)
{
    BudgetAmounts amounts;
    amounts.monthly_ = false;
    amounts.amounts_ = values;
    return amounts;
}

std::string budgetLineProblem(const BudgetLine& line)
{
    if (line.from < Month::of(1, 1) || line.from > Month::of(9999, 12))
        return "ο πρώτος μήνας δεν είναι στα έτη 1 έως 9999";
    if (line.kind != BudgetKind::Payments && line.kind != BudgetKind::Receipts)
        return "το είδος δεν είναι ούτε πληρωμές ούτε εισπράξεις";
    const auto& amounts = line.amounts.all();
    if (std::any_of(amounts.begin(), amounts.end(),
                    [](Cents amount) { return amount < 0 || amount > kMaxBudgetAmount; }))
        return "ένα ποσό είναι κάτω από το μηδέν ή πάνω από 100000000000";
    return {};
}

std::vector<uint8_t> encodeBudgets(const std::vector<BudgetLine>& lines)
{
    ByteStream stream;
    const Variant head[] = {Variant::fromInt(kPartVersion),
                            Variant::fromInt(static_cast<int32_t>(lines.size()))};
    WriteValueRow(stream, head);
    for (const BudgetLine& line : lines) {
        std::vector<Variant> values{
            Variant::fromInt(line.catNum),
            Variant::fromInt(line.kind == BudgetKind::Payments ? 0 : 1),
            Variant::fromInt(monthCode(line.from)),
            Variant::fromBool(line.carry),
            Variant::fromBool(line.amounts.isMonthly()),
        };
        const size_t amountCount = line.amounts.isMonthly() ? 1 : 12;
        for (size_t month = 0; month < amountCount; ++month)
            values.push_back(Variant::fromCurrencyScaled(line.amounts.all()[month] * 100));
        WriteValueRow(stream, values);
    }
    return std::move(stream.bytes());
}

std::vector<BudgetLine> decodeBudgets(const std::vector<uint8_t>& bytes)
{
    ByteStream stream(bytes);
    std::vector<BudgetLine> lines;
    try {
        Variant head[2];
        ReadValueRow(stream, head);
        if (integerOf(head[0], "η έκδοση") != kPartVersion)
            malformed("γράφτηκαν από νεότερη έκδοση του προγράμματος");
        const int32_t count = integerOf(head[1], "το πλήθος των γραμμών");
        // Each line takes more than eight bytes: a larger count is no count of this part.
        if (count < 0 || count > stream.size() / 8)
            malformed("το πλήθος των γραμμών δεν χωρά στο μέρος");
        for (int32_t n = 0; n < count; ++n) {
            Variant fixed[kFixedValues];
            ReadValueRow(stream, fixed);
            BudgetLine line;
            line.catNum = integerOf(fixed[0], "η κατηγορία");
            const int32_t kind = integerOf(fixed[1], "το είδος");
            if (kind != 0 && kind != 1)
                malformed("ένα είδος είναι άγνωστο");
            line.kind = kind == 0 ? BudgetKind::Payments : BudgetKind::Receipts;
            const int32_t from = integerOf(fixed[2], "ο πρώτος μήνας");
            const int month = from % 100;
            if (from < 101 || month < 1 || month > 12)
                malformed("ένας πρώτος μήνας δεν είναι μήνας");
            line.from = Month::of(from / 100, month);
            line.carry = flagOf(fixed[3], "η μεταφορά υπολοίπου");
            if (flagOf(fixed[4], "η ένδειξη ενιαίου μηνιαίου ποσού")) {
                Variant amount[1];
                ReadValueRow(stream, amount);
                line.amounts = BudgetAmounts::monthly(amountOf(amount[0]));
            } else {
                Variant amounts[12];
                ReadValueRow(stream, amounts);
                std::array<Cents, 12> cents{};
                for (size_t i = 0; i < 12; ++i)
                    cents[i] = amountOf(amounts[i]);
                line.amounts = BudgetAmounts::byMonth(cents);
            }
            if (const std::string problem = budgetLineProblem(line); !problem.empty())
                malformed(problem);
            lines.push_back(line);
        }
    } catch (const Error& error) {
        const std::string message = error.what();
        if (message.starts_with("Οι προϋπολογισμοί του βιβλίου δεν διαβάζονται"))
            throw;
        malformed(message);
    }
    if (stream.position() != stream.size())
        malformed("ακολουθούν bytes μετά την τελευταία γραμμή");
    return lines;
}

std::vector<BudgetLine> budgetsOf(const BookExtension& extension)
{
    const std::vector<uint8_t>* part = extension.find(kBudgetsPart);
    return part ? decodeBudgets(*part) : std::vector<BudgetLine>{};
}

void storeBudgets(BookExtension& extension, const std::vector<BudgetLine>& lines)
{
    if (lines.empty())
        extension.remove(kBudgetsPart);
    else
        extension.set(kBudgetsPart, encodeBudgets(lines));
}

} // namespace tamisko
