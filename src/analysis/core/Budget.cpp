#include "analysis/core/Budget.h"

#include "analysis/core/RecordColumns.h"
#include "data/Cp1253.h"
#include "data/MemTable.h"
#include "data/RegionalSettings.h"

#include <algorithm>
#include <cmath>

namespace tamisko::analysis {
namespace {

// Category numbers spread over at most this many values are found through a table.
constexpr int32_t kDenseSpan = 4096;

Cents signedActual(BudgetKind kind, Cents receipts, Cents payments)
{
    return kind == BudgetKind::Payments ? payments - receipts : receipts - payments;
}

} // namespace

MonthlyLedger::MonthlyLedger(Month first, Month last, std::span<const int32_t> categories)
    : first_(first), last_(std::max(first, last)), monthCount_(last_ - first_ + 1),
      categories_(categories.begin(), categories.end())
{
    std::sort(categories_.begin(), categories_.end());
    categories_.erase(std::unique(categories_.begin(), categories_.end()), categories_.end());
    if (!categories_.empty() &&
        static_cast<int64_t>(categories_.back()) - categories_.front() < kDenseSpan) {
        denseBase_ = categories_.front();
        denseSlots_.assign(static_cast<size_t>(categories_.back() - denseBase_ + 1), -1);
        for (size_t slot = 0; slot < categories_.size(); ++slot)
            denseSlots_[static_cast<size_t>(categories_[slot] - denseBase_)] =
                static_cast<int>(slot);
    }
    const size_t cells = categories_.size() * static_cast<size_t>(monthCount_);
    receipts_.assign(cells, 0);
    payments_.assign(cells, 0);
    net_.assign(static_cast<size_t>(monthCount_), 0);
}

int MonthlyLedger::slotOf(int32_t catNum) const
{
    if (!denseSlots_.empty()) {
        const int64_t index = static_cast<int64_t>(catNum) - denseBase_;
        if (index < 0 || index >= static_cast<int64_t>(denseSlots_.size()))
            return -1;
        return denseSlots_[static_cast<size_t>(index)];
    }
    const auto found = std::lower_bound(categories_.begin(), categories_.end(), catNum);
    if (found == categories_.end() || *found != catNum)
        return -1;
    return static_cast<int>(found - categories_.begin());
}

void MonthlyLedger::add(int32_t day, int32_t catNum, Cents receipt, Cents payment)
{
    const Month month = monthOf_(day);
    if (month < first_) {
        netBefore_ += receipt - payment;
        return;
    }
    if (month > last_)
        return;
    net_[static_cast<size_t>(month - first_)] += receipt - payment;
    if (const int slot = slotOf(catNum); slot >= 0) {
        receipts_[cell(slot, month)] += receipt;
        payments_[cell(slot, month)] += payment;
    }
}

Cents MonthlyLedger::receipts(int32_t catNum, Month month) const
{
    const int slot = slotOf(catNum);
    return slot < 0 || month < first_ || month > last_ ? 0 : receipts_[cell(slot, month)];
}

Cents MonthlyLedger::payments(int32_t catNum, Month month) const
{
    const int slot = slotOf(catNum);
    return slot < 0 || month < first_ || month > last_ ? 0 : payments_[cell(slot, month)];
}

Cents MonthlyLedger::balanceAt(Month month) const
{
    Cents balance = netBefore_;
    for (Month m = first_; m <= std::min(month, last_); ++m)
        balance += net_[static_cast<size_t>(m - first_)];
    return balance;
}

void collectMovements(MemTable& log, MonthlyLedger& ledger)
{
    const NumberColumn date(log.fieldByName("Date"));
    const NumberColumn catNum(log.fieldByName("CatNum"));
    const NumberColumn receipt(log.fieldByName("Eispraxi"));
    const NumberColumn payment(log.fieldByName("Pliromi"));
    log.forEachRecord([&](const RecordView& record) {
        ledger.add(static_cast<int32_t>(std::floor(date(record))),
                   static_cast<int32_t>(catNum(record)), toCents(receipt(record)),
                   toCents(payment(record)));
    });
}

Month firstMonthNeeded(const BudgetLine& line, Month month)
{
    return line.carry && line.from < month ? line.from : month;
}

MonthlyLedger ledgerForLines(std::span<const BudgetLine> lines, Month first, Month last)
{
    std::vector<int32_t> categories;
    Month start = first;
    for (const BudgetLine& line : lines) {
        categories.push_back(line.catNum);
        start = std::min(start, firstMonthNeeded(line, first));
    }
    return MonthlyLedger(start, last, categories);
}

Cents actualOf(const BudgetLine& line, const MonthlyLedger& ledger, Month month)
{
    return signedActual(line.kind, ledger.receipts(line.catNum, month),
                        ledger.payments(line.catNum, month));
}

BudgetFigures figuresOf(const BudgetLine& line, const MonthlyLedger& ledger, Month first,
                        Month last)
{
    // A run of months that the line reaches counts from the line's first month: what was
    // spent before the line began is no part of it.
    if (line.from <= last)
        first = std::max(first, line.from);

    // The remaining of each month from the line's first carries into the next.
    Cents carried = 0;
    if (line.carry) {
        for (Month month = line.from; month < first; ++month)
            carried += line.budget(month) - actualOf(line, ledger, month);
    }
    BudgetFigures figures;
    figures.carried = carried;
    for (Month month = first; month <= last; ++month) {
        figures.budget += line.budget(month);
        figures.actual += actualOf(line, ledger, month);
    }
    figures.available = figures.budget + figures.carried;
    figures.remaining = figures.available - figures.actual;
    return figures;
}

std::vector<BudgetFigures> budgetView(MemTable& log, std::span<const BudgetLine> lines, Month first,
                                      Month last)
{
    MonthlyLedger ledger = ledgerForLines(lines, first, last);
    collectMovements(log, ledger);
    std::vector<BudgetFigures> figures;
    figures.reserve(lines.size());
    for (const BudgetLine& line : lines)
        figures.push_back(figuresOf(line, ledger, first, last));
    return figures;
}

Cents averageOfLastTwelveMonths(const MonthlyLedger& ledger, int32_t catNum, BudgetKind kind,
                                Month current)
{
    Cents total = 0;
    for (Month month = current - 12; month < current; ++month)
        total += signedActual(kind, ledger.receipts(catNum, month), ledger.payments(catNum, month));
    // Rounded to the nearest cent, halves away from zero.
    const Cents average = (total + (total >= 0 ? 6 : -6)) / 12;
    return std::max<Cents>(average, 0);
}

std::array<Cents, 12> monthsOfLastYear(const MonthlyLedger& ledger, int32_t catNum, BudgetKind kind,
                                       Month current)
{
    std::array<Cents, 12> amounts{};
    for (int month = 1; month <= 12; ++month) {
        const Month lastYear = Month::of(current.year() - 1, month);
        amounts[static_cast<size_t>(month - 1)] =
            std::max<Cents>(signedActual(kind, ledger.receipts(catNum, lastYear),
                                         ledger.payments(catNum, lastYear)),
                            0);
    }
    return amounts;
}

MonthlyLedger ledgerForHistory(std::span<const int32_t> categories, Month current)
{
    const Month januaryLastYear = Month::of(current.year() - 1, 1);
    return MonthlyLedger(std::min(current - 12, januaryLastYear), current - 1, categories);
}

namespace {

struct TableColumn
{
    const char* name;
    const char* label; // UTF-8
    int width;
    Cents BudgetFigures::*figure;
};

constexpr TableColumn kTableColumns[] = {
    {"Category", "Κατηγορία", 20, nullptr},
    {"Kind", "Είδος", 10, nullptr},
    {"Budget", "Προϋπολογισμός", 12, &BudgetFigures::budget},
    {"Carried", "Μεταφορά", 12, &BudgetFigures::carried},
    {"Available", "Διαθέσιμα", 12, &BudgetFigures::available},
    {"Actual", "Πραγματικά", 12, &BudgetFigures::actual},
    {"Remaining", "Υπόλοιπο", 12, &BudgetFigures::remaining},
};

void appendRow(MemTable& table, const std::string& category, const std::string& kind,
               const BudgetFigures& figures)
{
    table.append();
    table.field(0).setAsString(category);
    table.field(1).setAsString(kind);
    for (int column = 2; column < static_cast<int>(std::size(kTableColumns)); ++column)
        table.field(column).setAsFloat(fromCents(figures.*kTableColumns[column].figure));
    table.post();
}

std::string kindName(BudgetKind kind)
{
    return cp1253::fromUtf8OrThrow(kind == BudgetKind::Payments ? "Πληρωμές" : "Εισπράξεις");
}

} // namespace

void defineBudgetTable(MemTable& table)
{
    for (const TableColumn& column : kTableColumns) {
        FieldDef def;
        def.name = column.name;
        def.type = column.figure ? FieldType::Currency : FieldType::String;
        def.size = column.figure ? 0 : 40;
        def.displayLabel = cp1253::fromUtf8OrThrow(column.label);
        def.displayWidth = column.width;
        table.addField(def);
    }
    table.open();
}

void fillBudgetTable(MemTable& table, const BudgetView& view)
{
    table.clearRecords();
    for (const BudgetViewRow& row : view.rows)
        appendRow(table, row.category, kindName(row.line.kind), row.figures);
    appendRow(table, cp1253::fromUtf8OrThrow("Σύνολο πληρωμών"), {}, view.payments);
    appendRow(table, cp1253::fromUtf8OrThrow("Σύνολο εισπράξεων"), {}, view.receipts);
    table.first();
}

std::string categoryName(const MemTable& categories, int32_t catNum)
{
    const int number = categories.fieldByName("CatNum").index();
    const int name = categories.fieldByName("Category").index();
    for (int row = 0; row < categories.rowCount(); ++row) {
        const Variant value = categories.valueAt(row, number);
        if (!value.isNullOrEmpty() && value.toInt64() == catNum)
            return categories.valueAt(row, name).toString();
    }
    return {};
}

BudgetView budgetView(MemTable& log, const MemTable& categories, std::span<const BudgetLine> lines,
                      Month first, Month last)
{
    BudgetView view;
    view.first = first;
    view.last = last;
    const std::vector<BudgetFigures> figures = budgetView(log, lines, first, last);
    const auto addTo = [](BudgetFigures& total, const BudgetFigures& line) {
        total.budget += line.budget;
        total.carried += line.carried;
        total.available += line.available;
        total.actual += line.actual;
        total.remaining += line.remaining;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        view.rows.push_back({lines[i], categoryName(categories, lines[i].catNum), figures[i]});
        addTo(lines[i].kind == BudgetKind::Payments ? view.payments : view.receipts, figures[i]);
    }
    return view;
}

bool overBudget(BudgetKind kind, const BudgetFigures& figures)
{
    return kind == BudgetKind::Payments && figures.remaining < 0;
}

double shareUsed(const BudgetFigures& figures)
{
    if (figures.available <= 0)
        return figures.actual > 0 ? 1.0 : 0.0;
    return std::max(0.0,
                    static_cast<double>(figures.actual) / static_cast<double>(figures.available));
}

std::string formatCents(Cents cents, const RegionalSettings& settings)
{
    const bool negative = cents < 0;
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    const std::string whole = std::to_string(magnitude / 100);
    std::string text;
    if (negative)
        text += '-';
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0 && settings.thousandSeparator != '\0')
            text += settings.thousandSeparator;
        text += whole[i];
    }
    const auto fraction = static_cast<int>(magnitude % 100);
    text += settings.decimalSeparator;
    text += static_cast<char>('0' + fraction / 10);
    text += static_cast<char>('0' + fraction % 10);
    return text;
}

} // namespace tamisko::analysis
