// HomeBank books (.xhb): XML with accounts, categories, payees and operations.
#include "data/DayNumber.h"
#include "data/import/ImportFile.h"
#include "data/import/RowCollector.h"
#include "data/import/XmlStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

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

// An attribute's number, 0 when it has none.
long long numberOf(const char* const* attributes, std::string_view name)
{
    return std::strtoll(attributeOf(attributes, name).data(), nullptr, 10);
}

// The elements directly inside <homebank>, each handed over with its attributes.
class TopElements : public XmlHandler
{
public:
    using Visit =
        std::function<void(std::string_view name, const char* const* attributes, int line)>;
    explicit TopElements(Visit visit) : visit_(std::move(visit)) {}

    void start(std::string_view name, const char* const* attributes, int line) override
    {
        if (++depth_ == 1 && name != "homebank")
            throw ImportError(atLine("Το αρχείο δεν είναι βιβλίο του HomeBank", 1), 1);
        if (depth_ == 2)
            visit_(name, attributes, line);
    }
    void end(std::string_view) override { --depth_; }

private:
    Visit visit_;
    int depth_ = 0;
};

// Reads the book's elements below <homebank> one at a time.
void readElements(std::string_view content, TopElements::Visit visit)
{
    TopElements handler(std::move(visit));
    readXml(content, handler, "Το αρχείο HomeBank δεν είναι έγκυρο XML");
}

} // namespace

ImportFile readHomeBank(std::string_view content, const ReadSettings& settings)
{
    ImportFile file = fileOfRecords(settings, Format::HomeBank);
    ReadSettings& used = file.settings;
    used.encoding = Encoding::Utf8;

    // A first pass for the currencies, accounts, categories and payees and the number of
    // operations of each account; the second makes the rows, one operation at a time.
    std::map<long long, std::string> currencies;      // key -> ISO code
    std::map<long long, long long> accountCurrencies; // account key -> currency key
    std::map<long long, Account> accounts;
    std::map<long long, std::string> categories;
    std::map<long long, long long> categoryParents; // subcategory key -> its parent's
    std::map<long long, std::string> payees;
    std::map<long long, int> operations; // by account key
    readElements(content, [&](std::string_view name, const char* const* attributes, int) {
        if (name == "cur") {
            currencies[numberOf(attributes, "key")] = attributeOf(attributes, "iso");
        } else if (name == "account") {
            const long long key = numberOf(attributes, "key");
            accounts[key] = {std::string(attributeOf(attributes, "name")), {}, 0};
            accountCurrencies[key] = numberOf(attributes, "curr");
        } else if (name == "cat") {
            const long long key = numberOf(attributes, "key");
            categories[key] = attributeOf(attributes, "name");
            if (const long long parent = numberOf(attributes, "parent"); parent != 0)
                categoryParents[key] = parent;
        } else if (name == "pay") {
            payees[numberOf(attributes, "key")] = attributeOf(attributes, "name");
        } else if (name == "ope") {
            ++operations[numberOf(attributes, "account")];
        }
    });
    const auto nameOf = [](const std::map<long long, std::string>& names, long long key) {
        const auto found = names.find(key);
        return found == names.end() ? std::string() : found->second;
    };
    // A subcategory is named with its parent, "Parent:Child", as HomeBank shows it.
    std::map<long long, std::string> categoryNames = categories;
    for (const auto& [key, parent] : categoryParents) {
        if (const auto found = categories.find(parent); found != categories.end())
            categoryNames[key] = subcategoryName(found->second, categories[key]);
    }
    categories = std::move(categoryNames);
    for (auto& [key, account] : accounts) {
        account.currency = nameOf(currencies, accountCurrencies[key]);
        if (const auto found = operations.find(key); found != operations.end())
            account.movements = found->second;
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

    // Room for the rows at once, but no more than a real book's operations can fill.
    size_t expected = 0;
    for (const auto& [key, account] : accounts) {
        if (!chosen || key == *chosen)
            expected += static_cast<size_t>(account.movements);
    }
    file.rows.reserve(std::min(expected, content.size() / 32 + kKeptProblems));
    RowCollector rows(file);
    readElements(content, [&](std::string_view name, const char* const* operation, int line) {
        if (name != "ope" || (chosen && numberOf(operation, "account") != *chosen))
            return;
        const std::string_view wording = hasAttribute(operation, "wording")
                                             ? attributeOf(operation, "wording")
                                             : attributeOf(operation, "memo");
        // Who was paid, then the memo, as a statement reads.
        const std::string payee = nameOf(payees, numberOf(operation, "payee"));
        std::string description = joinDescription(payee, wording);
        // A transfer is a movement of this account; the other account names its side.
        const bool transfer = numberOf(operation, "paymode") == 5 ||
                              hasAttribute(operation, "kxfer") ||
                              hasAttribute(operation, "dst_account");
        if (transfer && description.empty()) {
            if (const auto other = accounts.find(numberOf(operation, "dst_account"));
                other != accounts.end()) {
                const bool out = amountOf(attributeOf(operation, "amount")).value_or(0) < 0;
                description =
                    (out ? "Μεταφορά προς «" : "Μεταφορά από «") + other->second.name + "»";
            }
        }
        const auto date = dayOfJulian(numberOf(operation, "date"));
        if (!date) {
            rows.addInvalid(line, "Μη έγκυρη ημερομηνία.", description);
            return;
        }
        const std::string_view splitCategories = attributeOf(operation, "scat");
        if (!splitCategories.empty()) {
            const auto cats = splitParts(splitCategories);
            const auto amounts = splitParts(attributeOf(operation, "samt"));
            const auto memos = splitParts(attributeOf(operation, "smem"));
            if (!cats || !amounts || !memos) {
                rows.addInvalid(line,
                                "Η κίνηση χωρίζεται σε περισσότερα από " +
                                    std::to_string(kMaxSplitParts) + " μέρη.",
                                description);
                return;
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
            return;
        }
        const auto amount = amountOf(attributeOf(operation, "amount"));
        if (!amount) {
            rows.addInvalid(line, "Μη έγκυρο ποσό.", description);
            return;
        }
        rows.addSigned(line, *date, *amount, description,
                       nameOf(categories, numberOf(operation, "category")));
    });
    if (file.dataRows == 0 && file.skipped.empty())
        throw ImportError("Το βιβλίο του HomeBank δεν έχει καμία κίνηση.");
    return file;
}

} // namespace tamisko::import
