// HomeBank books (.xhb): XML with accounts, categories, payees and operations.
#include "data/DayNumber.h"
#include "data/import/ImportFile.h"
#include "data/import/RowCollector.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <pugixml.hpp>

namespace tamisko::import {
namespace {

// HomeBank writes GLib's Julian days: 1 is 1 January of the year 1.
constexpr int64_t kJulianDayOfFirstValidDay = 1;

std::optional<double> dayOfJulian(long long julian)
{
    const long long day = julian - kJulianDayOfFirstValidDay + days::kFirstValidDay;
    if (julian < 1 || day > days::kLastValidDay)
        return std::nullopt;
    return static_cast<double>(day);
}

// The line of a byte offset, for messages.
class LineIndex
{
public:
    explicit LineIndex(std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n')
                starts_.push_back(static_cast<ptrdiff_t>(i + 1));
        }
    }
    int lineOf(ptrdiff_t offset) const
    {
        return static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                starts_.begin()) +
               1;
    }

private:
    std::vector<ptrdiff_t> starts_;
};

// HomeBank allows some sixty parts to a split; more is no book of its.
constexpr size_t kMaxSplitParts = 100;

// The parts of a split field ("a||b||c"), without copies; nothing when there are more
// than kMaxSplitParts.
std::optional<std::vector<std::string_view>> splitParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        if (parts.size() == kMaxSplitParts)
            return std::nullopt;
        const size_t at = text.find("||", start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 2;
    }
}

// HomeBank writes amounts as doubles ("-5.4900000000000002"); the cents are meant.
std::optional<double> amountOf(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return std::round(value * 100.0) / 100.0;
}

struct Account
{
    std::string name;
    std::string currency;
    int movements = 0;
};

} // namespace

ImportFile readHomeBank(std::string_view content, const ReadSettings& settings)
{
    ImportFile file = fileOfRecords(settings, Format::HomeBank);
    ReadSettings& used = file.settings;
    used.encoding = Encoding::Utf8;

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        content.data(), content.size(), pugi::parse_default, pugi::encoding_auto);
    const LineIndex lines(content);
    if (!parsed) {
        const int line = lines.lineOf(parsed.offset);
        throw ImportError(atLine("Το αρχείο HomeBank δεν είναι έγκυρο XML", line), line);
    }
    const pugi::xml_node root = document.child("homebank");
    if (!root)
        throw ImportError(atLine("Το αρχείο δεν είναι βιβλίο του HomeBank", 1), 1);

    std::map<long long, std::string> currencies; // key -> ISO code
    for (const pugi::xml_node currency : root.children("cur"))
        currencies[currency.attribute("key").as_llong()] = currency.attribute("iso").as_string();
    const auto nameOf = [](const std::map<long long, std::string>& names, long long key) {
        const auto found = names.find(key);
        return found == names.end() ? std::string() : found->second;
    };
    std::map<long long, Account> accounts;
    for (const pugi::xml_node account : root.children("account")) {
        accounts[account.attribute("key").as_llong()] = {
            account.attribute("name").as_string(),
            nameOf(currencies, account.attribute("curr").as_llong()), 0};
    }
    std::map<long long, std::string> categories;
    for (const pugi::xml_node category : root.children("cat"))
        categories[category.attribute("key").as_llong()] = category.attribute("name").as_string();
    std::map<long long, std::string> payees;
    for (const pugi::xml_node payee : root.children("pay"))
        payees[payee.attribute("key").as_llong()] = payee.attribute("name").as_string();

    for (const pugi::xml_node operation : root.children("ope")) {
        if (const auto found = accounts.find(operation.attribute("account").as_llong());
            found != accounts.end())
            ++found->second.movements;
    }
    for (const auto& [key, account] : accounts)
        file.accounts.push_back({account.name, account.currency, account.movements});

    // The account to read: the one named, else the only one with movements.
    std::optional<long long> chosen;
    if (!used.account.empty()) {
        const auto found = std::find_if(accounts.begin(), accounts.end(), [&](const auto& entry) {
            return entry.second.name == used.account;
        });
        if (found == accounts.end())
            throw ImportError("Το βιβλίο του HomeBank δεν έχει λογαριασμό «" + used.account +
                              "». Οι λογαριασμοί του:" + accountList(file.accounts));
        chosen = found->first;
    } else {
        std::vector<std::string> names;
        for (const auto& [key, account] : accounts) {
            if (account.movements > 0) {
                names.push_back(account.name);
                chosen = key;
            }
        }
        if (names.size() > 1)
            throw ImportChoiceNeeded(
                ImportChoiceNeeded::Kind::Account,
                "Το βιβλίο του HomeBank έχει " + std::to_string(names.size()) +
                    " λογαριασμούς με κινήσεις· διαλέξτε έναν:" + accountList(file.accounts),
                names, file.accounts);
    }
    if (chosen) {
        const Account& account = accounts.at(*chosen);
        used.account = account.name;
        if (account.movements == 0)
            throw ImportError("Ο λογαριασμός «" + account.name +
                              "» του βιβλίου HomeBank δεν έχει καμία κίνηση.");
        requireCurrency(used, account.currency, "Ο λογαριασμός «" + account.name + "» είναι σε ");
    }

    RowCollector rows(file);
    for (const pugi::xml_node operation : root.children("ope")) {
        const int line = lines.lineOf(operation.offset_debug());
        if (chosen && operation.attribute("account").as_llong() != *chosen)
            continue;
        pugi::xml_attribute wording = operation.attribute("wording");
        if (!wording)
            wording = operation.attribute("memo");
        // Who was paid, then the memo, as a statement reads.
        const std::string payee = nameOf(payees, operation.attribute("payee").as_llong());
        std::string description = joinDescription(payee, wording.as_string());
        // A transfer is a movement of this account; the other account names its side.
        const bool transfer = operation.attribute("paymode").as_int() == 5 ||
                              operation.attribute("kxfer") || operation.attribute("dst_account");
        if (transfer && description.empty()) {
            if (const auto other = accounts.find(operation.attribute("dst_account").as_llong());
                other != accounts.end()) {
                const bool out =
                    amountOf(operation.attribute("amount").as_string()).value_or(0) < 0;
                description =
                    (out ? "Μεταφορά προς «" : "Μεταφορά από «") + other->second.name + "»";
            }
        }
        const auto date = dayOfJulian(operation.attribute("date").as_llong());
        if (!date) {
            rows.addInvalid(line, "Μη έγκυρη ημερομηνία.", description);
            continue;
        }
        const std::string_view splitCategories = operation.attribute("scat").as_string();
        if (!splitCategories.empty()) {
            const auto cats = splitParts(splitCategories);
            const auto amounts = splitParts(operation.attribute("samt").as_string());
            const auto memos = splitParts(operation.attribute("smem").as_string());
            if (!cats || !amounts || !memos) {
                rows.addInvalid(line,
                                "Η κίνηση χωρίζεται σε περισσότερα από " +
                                    std::to_string(kMaxSplitParts) + " μέρη.",
                                description);
                continue;
            }
            for (size_t i = 0; i < cats->size(); ++i) {
                const std::string_view memo = i < memos->size() ? (*memos)[i] : std::string_view();
                const std::string text = memo.empty() ? description : joinDescription(payee, memo);
                const auto amount = i < amounts->size() ? amountOf((*amounts)[i]) : std::nullopt;
                if (!amount) {
                    rows.addInvalid(line, "Μη έγκυρο ποσό.", text);
                    continue;
                }
                rows.addSigned(line, *date, *amount, text,
                               nameOf(categories, std::atoll(std::string((*cats)[i]).c_str())));
            }
            continue;
        }
        const auto amount = amountOf(operation.attribute("amount").as_string());
        if (!amount) {
            rows.addInvalid(line, "Μη έγκυρο ποσό.", description);
            continue;
        }
        rows.addSigned(line, *date, *amount, description,
                       nameOf(categories, operation.attribute("category").as_llong()));
    }
    if (file.dataRows == 0 && file.skipped.empty())
        throw ImportError("Το βιβλίο του HomeBank δεν έχει καμία κίνηση.");
    return file;
}

} // namespace tamisko::import
