#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tamisko::tool {

class DocumentTables;
} // namespace tamisko::tool

namespace tamisko {
class MemTable;
} // namespace tamisko

namespace tamisko::tool {

using Json = nlohmann::ordered_json;

// {"categories": [{"CatNum", "Category"}...], "movements": [{"Date", "CatNum",
// "Eispraxi", "Pliromi", "Perigrafi"}...]} in file order: dates ISO, amounts numbers,
// texts UTF-8, null for null fields; then, when the book has them, "schedules" (see
// ScheduleJson.h), "budgets" (BudgetJson.h) and "otherParts", the parts of its extension this
// program does not know, as hexadecimal bytes.
Json documentToJson(DocumentTables& tables);

// The current record's fields by name, as documentToJson writes them.
Json recordToJson(MemTable& table, const std::vector<std::string>& fieldNames);

// Fills empty tables from JSON of that form, in its order and with its CatNum values;
// a schedule's category must be one of the book's.
// Throws tamisko::Error naming the first record that does not fit a document.
void documentFromJson(const Json& json, DocumentTables& tables);

// One line, with ", " and ": " between the items, non-ASCII text as it is.
std::string formatJson(const Json& json);

} // namespace tamisko::tool
