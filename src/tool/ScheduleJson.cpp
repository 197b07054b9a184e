#include "tool/ScheduleJson.h"

#include "data/Budgets.h"
#include "data/Cp1253.h"
#include "data/DayNumber.h"
#include "data/Errors.h"
#include "data/Format.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tamisko::tool {
namespace {

constexpr std::array<const char*, 3> kShiftNames{"none", "before", "after"};
constexpr std::array<const char*, 2> kModeNames{"auto", "remind"};

// The keys a schedule may hold, in the order dump writes them.
constexpr std::array<const char*, 13> kKeys{
    "name",  "CatNum", "Eispraxi", "Pliromi",        "Perigrafi",    "start", "rule",
    "shift", "mode",   "ahead",    "handledThrough", "handledLater", "moved"};

class Reader final
{
public:
    Reader(const Json& json, size_t index) : json_(json), index_(index) {}

    [[noreturn]] void fail(const std::string& key, const std::string& why) const
    {
        throw Error("schedules[" + std::to_string(index_) + "]" + (key.empty() ? "" : "." + key) +
                    ": " + why);
    }

    const Json& required(const char* key) const
    {
        if (!json_.contains(key))
            fail(key, "λείπει");
        return json_.at(key);
    }

    std::string text(const char* key, size_t maxSize) const
    {
        const Json& value = required(key);
        if (!value.is_string())
            fail(key, "αναμενόταν κείμενο");
        const auto bytes = cp1253::fromUtf8(value.get<std::string>());
        if (!bytes)
            fail(key, "έχει χαρακτήρες που η ελληνική κωδικοσελίδα δεν αποδίδει");
        if (bytes->size() > maxSize)
            fail(key, "μεγαλύτερο από " + std::to_string(maxSize) + " χαρακτήρες");
        return *bytes;
    }

    int32_t day(const Json& value, const std::string& key) const
    {
        const auto parsed =
            value.is_string() ? parseIsoDate(value.get<std::string>()) : std::nullopt;
        if (!parsed || !days::inValidRange(*parsed))
            fail(key, "αναμενόταν ημερομηνία εεεε-μμ-ηη στα έτη 1 έως 9999");
        return static_cast<int32_t>(*parsed);
    }

    std::optional<double> amount(const char* key) const
    {
        const Json& value = required(key);
        if (value.is_null())
            return std::nullopt;
        if (!value.is_number() || !std::isfinite(value.get<double>()))
            fail(key, "αναμενόταν αριθμός ή null");
        return value.get<double>();
    }

    template<size_t N> int choice(const char* key, const std::array<const char*, N>& names) const
    {
        const Json& value = required(key);
        for (size_t i = 0; i < N; ++i) {
            if (value.is_string() && value.get<std::string>() == names[i])
                return static_cast<int>(i);
        }
        std::string known;
        for (const char* name : names)
            known += std::string(known.empty() ? "" : ", ") + "\"" + name + "\"";
        fail(key, "αναμενόταν ένα από τα " + known);
    }

    int32_t integer(const char* key) const
    {
        const Json& value = required(key);
        if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN ||
            value.get<int64_t>() > INT32_MAX)
            fail(key, "αναμενόταν ακέραιος 32 bit");
        return static_cast<int32_t>(value.get<int64_t>());
    }

    const Json& json() const { return json_; }

private:
    const Json& json_;
    size_t index_;
};

std::string hexOf(const std::vector<uint8_t>& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::optional<std::vector<uint8_t>> bytesOfHex(const std::string& text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

} // namespace

Json scheduleToJson(const Schedule& schedule)
{
    const auto amount = [](const std::optional<double>& value) {
        return value ? Json(*value) : Json(nullptr);
    };
    Json json = Json::object();
    json["name"] = cp1253::toUtf8OrThrow(schedule.name);
    json["CatNum"] = schedule.catNum;
    json["Eispraxi"] = amount(schedule.eispraxi);
    json["Pliromi"] = amount(schedule.pliromi);
    json["Perigrafi"] = cp1253::toUtf8OrThrow(schedule.perigrafi);
    json["start"] = isoDate(schedule.start);
    json["rule"] = schedule.rule;
    json["shift"] = kShiftNames[static_cast<size_t>(schedule.shift)];
    json["mode"] = kModeNames[static_cast<size_t>(schedule.mode)];
    json["ahead"] = schedule.ahead;
    json["handledThrough"] =
        schedule.handledThrough ? Json(isoDate(*schedule.handledThrough)) : Json(nullptr);
    Json later = Json::array();
    for (const int32_t day : schedule.handledLater)
        later.push_back(isoDate(day));
    json["handledLater"] = std::move(later);
    Json moved = Json::array();
    for (const auto& [ruleDate, date] : schedule.moved)
        moved.push_back(Json{{"date", isoDate(ruleDate)}, {"to", isoDate(date)}});
    json["moved"] = std::move(moved);
    return json;
}

Schedule scheduleFromJson(const Json& json, size_t index)
{
    const Reader reader(json, index);
    if (!json.is_object())
        reader.fail("", "αναμενόταν αντικείμενο");
    for (const auto& item : json.items()) {
        if (std::none_of(kKeys.begin(), kKeys.end(),
                         [&](const char* key) { return item.key() == key; }))
            reader.fail(item.key(), "άγνωστο κλειδί");
    }
    Schedule schedule;
    schedule.name = reader.text("name", kScheduleNameSize);
    schedule.catNum = reader.integer("CatNum");
    schedule.eispraxi = reader.amount("Eispraxi");
    schedule.pliromi = reader.amount("Pliromi");
    schedule.perigrafi = reader.text("Perigrafi", 200);
    schedule.start = reader.day(reader.required("start"), "start");
    const Json& rule = reader.required("rule");
    if (!rule.is_string())
        reader.fail("rule", "αναμενόταν κείμενο όπως \"FREQ=MONTHLY;BYMONTHDAY=1\"");
    schedule.rule = rule.get<std::string>();
    schedule.shift = static_cast<holidays::Shift>(reader.choice("shift", kShiftNames));
    schedule.mode = static_cast<ScheduleMode>(reader.choice("mode", kModeNames));
    schedule.ahead = reader.integer("ahead");
    if (json.contains("handledThrough") && !json.at("handledThrough").is_null())
        schedule.handledThrough = reader.day(json.at("handledThrough"), "handledThrough");
    if (json.contains("handledLater")) {
        const Json& later = json.at("handledLater");
        if (!later.is_array())
            reader.fail("handledLater", "αναμενόταν λίστα ημερομηνιών");
        for (const Json& day : later)
            schedule.handledLater.push_back(reader.day(day, "handledLater"));
    }
    if (json.contains("moved")) {
        const Json& moved = json.at("moved");
        if (!moved.is_array())
            reader.fail("moved", "αναμενόταν λίστα από {\"date\", \"to\"}");
        for (const Json& move : moved) {
            if (!move.is_object() || !move.contains("date") || !move.contains("to") ||
                move.size() != 2)
                reader.fail("moved", "αναμενόταν λίστα από {\"date\", \"to\"}");
            if (!schedule.moved
                     .emplace(reader.day(move.at("date"), "moved"),
                              reader.day(move.at("to"), "moved"))
                     .second)
                reader.fail("moved", "μια εμφάνιση μετακινείται δύο φορές");
        }
    }
    if (const std::string problem = scheduleProblem(schedule); !problem.empty())
        reader.fail("", problem);
    return schedule;
}

Json otherPartsToJson(const BookExtension& extension)
{
    Json parts = Json::array();
    for (const BookExtension::Part& part : extension.parts()) {
        if (part.name != kSchedulesPart && part.name != kBudgetsPart)
            parts.push_back(Json{{"name", part.name}, {"hex", hexOf(part.bytes)}});
    }
    return parts;
}

void otherPartsFromJson(const Json& json, BookExtension& extension)
{
    if (!json.is_array())
        throw Error("otherParts: αναμενόταν λίστα από {\"name\", \"hex\"}");
    for (size_t i = 0; i < json.size(); ++i) {
        const std::string where = "otherParts[" + std::to_string(i) + "]";
        const Json& part = json[i];
        if (!part.is_object() || part.size() != 2 || !part.contains("name") ||
            !part.contains("hex") || !part.at("name").is_string() || !part.at("hex").is_string())
            throw Error(where + ": αναμενόταν {\"name\", \"hex\"}");
        const std::string name = part.at("name").get<std::string>();
        if (!BookExtension::isValidName(name) || name == kSchedulesPart || name == kBudgetsPart)
            throw Error(where + ".name: δεν είναι όνομα άλλου μέρους");
        if (extension.find(name))
            throw Error(where + ".name: υπάρχει δύο φορές");
        const auto bytes = bytesOfHex(part.at("hex").get<std::string>());
        if (!bytes)
            throw Error(where + ".hex: αναμενόταν άρτιο πλήθος δεκαεξαδικών ψηφίων");
        extension.set(name, *bytes);
    }
}

} // namespace tamisko::tool
