#include "tool/DocumentJson.h"

#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/DayNumber.h"
#include "data/Errors.h"
#include "data/Format.h"
#include "tool/BudgetJson.h"
#include "tool/Documents.h"
#include "tool/ScheduleJson.h"

#include <algorithm>
#include <set>

namespace tamisko::tool {
namespace {

Json fieldToJson(const Field& field)
{
    if (field.isNull())
        return nullptr;
    switch (field.dataType()) {
    case FieldType::Date:
        return isoDate(field.asFloat());
    case FieldType::Currency:
        return field.asFloat();
    case FieldType::String:
        return cp1253::toUtf8OrThrow(field.asString());
    default:
        return field.asInteger();
    }
}

Json tableToJson(MemTable& table, const std::vector<std::string>& fieldNames)
{
    Json rows = Json::array();
    for (table.first(); !table.eof(); table.next())
        rows.push_back(recordToJson(table, fieldNames));
    return rows;
}

// Where a bad value sits, for the error message.
struct Place final
{
    const char* list;
    size_t index;
    std::string describe(const std::string& field) const
    {
        return std::string(list) + "[" + std::to_string(index) + "]." + field;
    }
};

[[noreturn]] void invalid(const Place& place, const std::string& field, const std::string& why)
{
    throw Error(place.describe(field) + ": " + why);
}

Variant jsonToValue(const Json& value, const Field& field, const Place& place)
{
    const std::string& name = field.fieldName();
    if (value.is_null()) {
        if (field.def().required)
            invalid(place, name, "πρέπει να έχει τιμή");
        return Variant::null();
    }
    switch (field.dataType()) {
    case FieldType::Date: {
        const auto day = value.is_string() ? parseIsoDate(value.get<std::string>()) : std::nullopt;
        if (!day || !days::inValidRange(*day))
            invalid(place, name, "αναμενόταν ημερομηνία εεεε-μμ-ηη στα έτη 1 έως 9999");
        return Variant::fromDate(*day);
    }
    case FieldType::Currency:
        if (!value.is_number())
            invalid(place, name, "αναμενόταν αριθμός ή null");
        return Variant::fromDouble(value.get<double>());
    case FieldType::String: {
        if (!value.is_string())
            invalid(place, name, "αναμενόταν κείμενο ή null");
        const auto text = cp1253::fromUtf8(value.get<std::string>());
        if (!text)
            invalid(place, name, "έχει χαρακτήρες που η ελληνική κωδικοσελίδα δεν αποδίδει");
        if (text->size() > static_cast<size_t>(field.def().size))
            invalid(place, name,
                    "μεγαλύτερο από " + std::to_string(field.def().size) + " χαρακτήρες");
        return Variant::fromString(*text);
    }
    default:
        if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN ||
            value.get<int64_t>() > INT32_MAX)
            invalid(place, name, "αναμενόταν ακέραιος 32 bit");
        return Variant::fromInt(static_cast<int32_t>(value.get<int64_t>()));
    }
}

void tableFromJson(const Json& json, const char* list, MemTable& table,
                   const std::vector<std::string>& fieldNames)
{
    const Json& rows = json.at(list);
    if (!rows.is_array())
        throw Error(std::string(list) + ": αναμενόταν λίστα");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Place place{list, i};
        const Json& row = rows[i];
        if (!row.is_object())
            throw Error(std::string(list) + "[" + std::to_string(i) + "]: αναμενόταν αντικείμενο");
        for (const auto& item : row.items()) {
            if (std::find(fieldNames.begin(), fieldNames.end(), item.key()) == fieldNames.end())
                invalid(place, item.key(), "άγνωστο πεδίο");
        }
        table.append();
        for (const std::string& name : fieldNames) {
            if (!row.contains(name))
                invalid(place, name, "λείπει");
            Field& field = table.fieldByName(name);
            field.setValue(jsonToValue(row.at(name), field, place));
        }
        table.post();
    }
}

std::set<int64_t> requireUniqueCategoryNumbers(const Json& categories)
{
    std::set<int64_t> seen;
    for (size_t i = 0; i < categories.size(); ++i) {
        if (!seen.insert(categories[i].at("CatNum").get<int64_t>()).second)
            invalid({"categories", i}, "CatNum", "υπάρχει δύο φορές");
    }
    return seen;
}

void appendJson(std::string& out, const Json& json)
{
    if (json.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& item : json.items()) {
            if (!first)
                out += ", ";
            first = false;
            out += Json(item.key()).dump();
            out += ": ";
            appendJson(out, item.value());
        }
        out += '}';
    } else if (json.is_array()) {
        out += '[';
        for (size_t i = 0; i < json.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendJson(out, json[i]);
        }
        out += ']';
    } else {
        out += json.dump();
    }
}

} // namespace

Json recordToJson(MemTable& table, const std::vector<std::string>& fieldNames)
{
    Json row = Json::object();
    for (const std::string& name : fieldNames)
        row[name] = fieldToJson(table.fieldByName(name));
    return row;
}

Json documentToJson(DocumentTables& tables)
{
    Json json = Json::object();
    json["categories"] = tableToJson(tables.categories, CatFieldNames());
    json["movements"] = tableToJson(tables.movements, LogFieldNames());
    if (!tables.schedules.empty()) {
        Json schedules = Json::array();
        for (const Schedule& schedule : tables.schedules)
            schedules.push_back(scheduleToJson(schedule));
        json["schedules"] = std::move(schedules);
    }
    if (!tables.budgets.empty()) {
        Json budgets = Json::array();
        for (const BudgetLine& line : tables.budgets)
            budgets.push_back(budgetLineToJson(line));
        json["budgets"] = std::move(budgets);
    }
    if (Json others = otherPartsToJson(tables.extension); !others.empty())
        json["otherParts"] = std::move(others);
    return json;
}

void documentFromJson(const Json& json, DocumentTables& tables)
{
    if (!json.is_object() || !json.contains("categories") || !json.contains("movements"))
        throw Error("αναμενόταν αντικείμενο με \"categories\" και \"movements\"");
    for (const auto& item : json.items()) {
        if (item.key() != "categories" && item.key() != "movements" && item.key() != "schedules" &&
            item.key() != "budgets" && item.key() != "otherParts")
            throw Error("άγνωστο κλειδί \"" + item.key() + "\"");
    }
    tableFromJson(json, "categories", tables.categories, CatFieldNames());
    const std::set<int64_t> categoryNumbers = requireUniqueCategoryNumbers(json.at("categories"));
    tableFromJson(json, "movements", tables.movements, LogFieldNames());
    if (json.contains("schedules")) {
        const Json& schedules = json.at("schedules");
        if (!schedules.is_array())
            throw Error("schedules: αναμενόταν λίστα");
        for (size_t i = 0; i < schedules.size(); ++i) {
            Schedule schedule = scheduleFromJson(schedules[i], i);
            if (!categoryNumbers.contains(schedule.catNum))
                invalid({"schedules", i}, "CatNum", "δεν είναι αριθμός κατηγορίας του βιβλίου");
            tables.schedules.push_back(std::move(schedule));
        }
    }
    if (json.contains("budgets"))
        tables.budgets = budgetsFromJson(json.at("budgets"), categoryNumbers);
    if (json.contains("otherParts"))
        otherPartsFromJson(json.at("otherParts"), tables.extension);
}

std::string formatJson(const Json& json)
{
    std::string out;
    appendJson(out, json);
    return out;
}

} // namespace tamisko::tool
