#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/find/MovementFinder.h"
#include "data/find/Query.h"
#include "data/Format.h"
#include "tool/Commands.h"
#include "tool/DocumentJson.h"
#include "tool/Documents.h"
#include "tool/Password.h"

#include <ostream>

namespace tamisko::tool {
namespace {

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

double euros(int64_t cents)
{
    return static_cast<double>(cents) / 100.0;
}

// One line per movement (date, category, receipt, payment, description, TAB-separated,
// in the regional formats), an empty line and the totals line.
void writeText(std::ostream& out, MemTable& movements, const std::vector<int>& rows,
               const find::Totals& totals, const RegionalSettings& settings)
{
    const int date = movements.fieldByName("Date").index();
    const int category = movements.fieldByName("Category").index();
    const int receipt = movements.fieldByName("Eispraxi").index();
    const int payment = movements.fieldByName("Pliromi").index();
    const int description = movements.fieldByName("Perigrafi").index();
    const auto amount = [&](int row, int field) {
        return movements.isNullAt(row, field)
                   ? std::string()
                   : formatAmount(movements.valueAt(row, field).toDouble(), settings);
    };
    std::string line;
    for (const int row : rows) {
        line = formatDate(movements.valueAt(row, date).toDouble(), settings);
        line += '\t' + movements.valueAt(row, category).toString();
        line += '\t' + amount(row, receipt) + '\t' + amount(row, payment);
        line += '\t' + movements.valueAt(row, description).toString();
        out << cp1253::toUtf8OrThrow(line) << '\n';
    }
    out << '\n' << find::totalsLine(totals, settings) << '\n';
}

} // namespace

int runFind(const Arguments& arguments, std::ostream& out)
{
    const find::ParsedQuery parsed = find::parseQuery(joined(arguments.words));
    if (!parsed.query)
        throw UsageError(parsed.hint);
    const RegionalSettings settings = settingsFor(arguments);
    const std::string password = documentPassword(arguments);
    DocumentTables tables;
    readDocument(arguments.files[0], password, tables);

    find::MovementFinder finder;
    const std::vector<int>& rows = finder.findOnce(tables.movements, *parsed.query);
    const find::Totals& totals = finder.totals();
    if (!arguments.json) {
        writeText(out, tables.movements, rows, totals, settings);
        return 0;
    }
    std::vector<std::string> fields = LogFieldNames();
    fields.emplace_back("Category");
    Json movements = Json::array();
    for (const int row : rows) {
        tables.movements.setRecNo(row + 1);
        movements.push_back(recordToJson(tables.movements, fields));
    }
    Json result = Json::object();
    result["count"] = totals.count;
    result["receipts"] = euros(totals.receiptCents);
    result["payments"] = euros(totals.paymentCents);
    result["net"] = euros(totals.netCents());
    result["movements"] = std::move(movements);
    out << formatJson(result) << '\n';
    return 0;
}

} // namespace tamisko::tool
