#pragma once

#include "data/Budgets.h"
#include "tool/DocumentJson.h"

#include <cstdint>
#include <set>

namespace tamisko::tool {

// {"CatNum", "kind": "payments"|"receipts", "from": "yyyy-mm", "monthly": x or
// "months": [twelve amounts from January], "carry": true|false}; amounts in euros.
Json budgetLineToJson(const BudgetLine& line);
// The same form. Throws tamisko::Error naming the line and the key that does not fit.
BudgetLine budgetLineFromJson(const Json& json, size_t index);

// The "budgets" list of a book: one line per category, each a category of the book.
std::vector<BudgetLine> budgetsFromJson(const Json& json, const std::set<int64_t>& categories);

} // namespace tamisko::tool
