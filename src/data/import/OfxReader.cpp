// OFX and QFX statements, versions 1 (SGML) and 2 (XML), read in one pass over the tags.
//
// Both versions are a tree of tags; version 1 leaves the end tags of the elements that
// hold a value out. A tag followed by text is such an element, any other tag opens an
// aggregate that its end tag closes. One linear scanner reads both, with a bound on the
// nesting so that no file can make it slow or deep.
#include "data/Cp1253.h"
#include "data/DayNumber.h"
#include "data/import/ImportFile.h"
#include "data/import/RowCollector.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace tamisko::import {
namespace {

// A real statement nests eight to ten aggregates (OFX, message set, response,
// statement, transaction list, transaction, payee); elements left open by version 1
// without a value add one each until their aggregate ends.
constexpr size_t kMaxNesting = 64;
constexpr size_t kProgressEvery = 4096; // transactions

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The text (UTF-8) with its character references (&amp; &#233; &#xE9;) resolved.
std::string unescaped(std::string_view value)
{
    if (value.find('&') == std::string_view::npos)
        return std::string(value);
    static constexpr std::array<std::pair<std::string_view, char>, 5> kNamed{
        {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}}};
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out += value[i];
            continue;
        }
        const std::string_view rest = value.substr(i + 1);
        const auto named = std::find_if(kNamed.begin(), kNamed.end(), [&](const auto& entry) {
            return rest.starts_with(entry.first);
        });
        if (named != kNamed.end()) {
            out += named->second;
            i += named->first.size();
            continue;
        }
        const size_t end = rest.find(';');
        if (rest.starts_with('#') && end != std::string_view::npos && end <= 8) {
            const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            const std::string_view digits = rest.substr(hex ? 2 : 1, end - (hex ? 2 : 1));
            uint32_t codePoint = 0;
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                codePoint, hex ? 16 : 10);
            if (result.ec == std::errc() && result.ptr == digits.data() + digits.size() &&
                codePoint > 0 && codePoint <= 0x10FFFF) {
                cp1253::appendUtf8(out, static_cast<char32_t>(codePoint));
                i += end + 1;
                continue;
            }
        }
        out += '&'; // a bare ampersand, as version 1 files write it
    }
    return out;
}

// The calendar date written at the start of an OFX date (yyyyMMdd, then perhaps a
// time and a zone, which never move the day).
std::optional<double> ofxDate(std::string_view value)
{
    value = trimmed(value);
    if (value.size() < 8 ||
        !std::all_of(value.begin(), value.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (value.size() > 8 && value[8] >= '0' && value[8] <= '9' && value.size() < 10)
        return std::nullopt; // nine digits: no date
    const auto number = [&](size_t at, size_t length) {
        int result = 0;
        for (size_t i = at; i < at + length; ++i)
            result = result * 10 + (value[i] - '0');
        return result;
    };
    const days::CivilDate date{number(0, 4), number(4, 2), number(6, 2)};
    if (!days::isValid(date))
        return std::nullopt;
    return static_cast<double>(days::fromCivil(date));
}

// OFX writes a decimal point; some European banks a decimal comma.
std::optional<double> ofxAmount(std::string_view value)
{
    value = trimmed(value);
    const bool comma = value.find(',') != value.npos && value.find('.') == value.npos;
    return parseAmountCell(value, comma ? ',' : '.');
}

// The bank's id of a transaction as a number that is never 0 (0 means none).
uint64_t transactionHash(std::string_view id)
{
    if (id.empty())
        return 0;
    return std::hash<std::string_view>{}(id) | 1;
}

struct Transaction
{
    int line = 0;
    std::string date;
    std::string amount;
    std::string name;
    std::string payeeName;
    std::string memo;
    std::string id;
};

class OfxScanner
{
public:
    OfxScanner(std::string_view text, ImportFile& file, Encoding encoding, const Progress& progress)
        : text_(text), file_(file), rows_(file), encoding_(encoding), progress_(progress)
    {}

    void scan()
    {
        while (pos_ < text_.size()) {
            const size_t open = text_.find('<', pos_);
            if (open == std::string_view::npos)
                break;
            countLines(open);
            pos_ = open;
            readTag();
        }
        if (inTransaction_)
            finishTransaction();
    }

    size_t transactions() const { return transactions_; }

    // The accounts of the file, one per account number, in the order first met.
    std::vector<AccountSummary> accounts() const
    {
        std::vector<AccountSummary> accounts;
        for (const Statement& statement : statements_) {
            auto found =
                std::find_if(accounts.begin(), accounts.end(), [&](const AccountSummary& account) {
                    return account.name == statement.account;
                });
            if (found == accounts.end())
                found = accounts.insert(accounts.end(), {statement.account, statement.currency, 0});
            found->movements += statement.movements;
            if (found->currency.empty())
                found->currency = statement.currency;
        }
        return accounts;
    }

private:
    void countLines(size_t upTo)
    {
        line_ +=
            static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(counted_),
                                        text_.begin() + static_cast<std::ptrdiff_t>(upTo), '\n'));
        counted_ = upTo;
    }

    // Passes over the construct at pos_ that ends with `end`, or the rest of the text.
    void skipPast(std::string_view end)
    {
        const size_t at = text_.find(end, pos_);
        pos_ = at == std::string_view::npos ? text_.size() : at + end.size();
    }

    void readTag()
    {
        const std::string_view rest = text_.substr(pos_);
        if (rest.starts_with("<?"))
            return skipPast("?>");
        if (rest.starts_with("<!--"))
            return skipPast("-->");
        if (rest.starts_with("<!"))
            return skipPast(">");
        const size_t close = text_.find('>', pos_);
        if (close == std::string_view::npos) {
            pos_ = text_.size();
            return;
        }
        std::string_view tag = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        const bool end = tag.starts_with('/');
        if (end)
            tag.remove_prefix(1);
        const bool empty = !end && tag.ends_with('/');
        if (empty)
            tag.remove_suffix(1);
        tag = tag.substr(0, std::min(tag.find_first_of(" \t\r\n"), tag.size()));
        if (tag.empty())
            return;
        if (end)
            return closeAggregate(tag);
        if (empty)
            return leaf(tag, {});

        const size_t next = std::min(text_.find('<', pos_), text_.size());
        const std::string_view value = trimmed(text_.substr(pos_, next - pos_));
        if (!value.empty()) {
            leaf(tag, value);
            pos_ = next;
            // Version 2 closes the element too.
            const std::string_view after = text_.substr(pos_);
            if (after.starts_with("</") && after.size() > tag.size() + 2 &&
                equalNoCase(after.substr(2, tag.size()), tag) && after[tag.size() + 2] == '>') {
                countLines(pos_);
                pos_ += tag.size() + 3;
            }
            return;
        }
        openAggregate(tag);
    }

    void openAggregate(std::string_view tag)
    {
        if (open_.size() >= kMaxNesting)
            throw ImportError(atLine("Το αρχείο OFX έχει στοιχεία φωλιασμένα βαθύτερα από όσα "
                                     "έχει ένα αντίγραφο κίνησης λογαριασμού",
                                     line_),
                              line_);
        open_.push_back(tag);
        if (equalNoCase(tag, "STMTRS") || equalNoCase(tag, "CCSTMTRS"))
            statements_.emplace_back();
        if (equalNoCase(tag, "STMTTRN")) {
            if (inTransaction_)
                finishTransaction();
            inTransaction_ = true;
            transactionDepth_ = open_.size();
            current_ = {};
            current_.line = line_;
        }
    }

    // Closes the aggregate of that name and every element left open inside it; an end
    // tag that nothing opened is passed over.
    void closeAggregate(std::string_view tag)
    {
        const auto found = std::find_if(open_.rbegin(), open_.rend(), [&](std::string_view name) {
            return equalNoCase(name, tag);
        });
        if (found == open_.rend())
            return;
        open_.erase(std::prev(found.base()), open_.end());
        if (inTransaction_ && open_.size() < transactionDepth_)
            finishTransaction();
    }

    void leaf(std::string_view tag, std::string_view value)
    {
        if (!inTransaction_) {
            // The account and currency of the statement, before its transactions.
            if (!statements_.empty() && equalNoCase(tag, "CURDEF"))
                statements_.back().currency = std::string(value);
            else if (!statements_.empty() && equalNoCase(tag, "ACCTID"))
                statements_.back().account = std::string(value);
            return;
        }
        const bool inPayee = !open_.empty() && equalNoCase(open_.back(), "PAYEE");
        if (equalNoCase(tag, "DTPOSTED"))
            current_.date = value;
        else if (equalNoCase(tag, "TRNAMT"))
            current_.amount = value;
        else if (equalNoCase(tag, "NAME"))
            (inPayee ? current_.payeeName : current_.name) = value;
        else if (equalNoCase(tag, "MEMO"))
            current_.memo = value;
        else if (equalNoCase(tag, "FITID"))
            current_.id = value;
    }

    std::string text(const std::string& bytes) const
    {
        return unescaped(encoding_ == Encoding::Utf8 ? bytes : decodeToUtf8(bytes, encoding_));
    }

    void finishTransaction()
    {
        inTransaction_ = false;
        ++transactions_;
        if (progress_ && transactions_ % kProgressEvery == 0)
            progress_(pos_, text_.size());
        if (!statements_.empty()) {
            ++statements_.back().movements;
            // A file of several accounts: the movements of the one chosen only.
            if (!file_.settings.account.empty() &&
                statements_.back().account != file_.settings.account)
                return;
        }
        const std::string& name = current_.name.empty() ? current_.payeeName : current_.name;
        const std::string description = describe(text(name), text(current_.memo));
        const auto date = ofxDate(current_.date);
        const auto amount = ofxAmount(current_.amount);
        if (!date) {
            rows_.addInvalid(current_.line, "Λείπει ή δεν είναι έγκυρη η ημερομηνία (DTPOSTED).",
                             description);
        } else if (!amount) {
            rows_.addInvalid(current_.line, "Λείπει ή δεν είναι έγκυρο το ποσό (TRNAMT).",
                             description);
        } else {
            const size_t before = file_.rows.size();
            rows_.addSigned(current_.line, *date, *amount, description, {});
            if (file_.rows.size() > before)
                file_.rows.back().transactionId = transactionHash(current_.id);
        }
    }

    // The name and the memo; a memo that repeats the name already says both.
    static std::string describe(const std::string& name, const std::string& memo)
    {
        if (!name.empty() && memo.find(name) != std::string::npos)
            return memo;
        return joinDescription(name, memo);
    }

    struct Statement
    {
        std::string account;
        std::string currency;
        int movements = 0;
    };

    std::string_view text_;
    ImportFile& file_;
    RowCollector rows_;
    Encoding encoding_;
    const Progress& progress_;
    size_t pos_ = 0;
    size_t counted_ = 0;
    int line_ = 1;
    std::vector<std::string_view> open_;
    bool inTransaction_ = false;
    size_t transactionDepth_ = 0;
    size_t transactions_ = 0;
    Transaction current_;
    std::vector<Statement> statements_;
};

} // namespace

ImportFile readOfx(std::string_view content, const ReadSettings& settings, const Progress& progress)
{
    ImportFile file = fileOfRecords(settings, Format::Ofx);
    ReadSettings& used = file.settings;
    if (used.encoding == Encoding::Auto)
        used.encoding = detectEncoding(content);
    if (const size_t nul = content.find('\0'); nul != std::string_view::npos) {
        const int line =
            1 + static_cast<int>(std::count(content.begin(),
                                            content.begin() + static_cast<ptrdiff_t>(nul), '\n'));
        throw ImportError(atLine("Το αρχείο δεν είναι κείμενο", line), line);
    }
    if (content.starts_with("\xEF\xBB\xBF"))
        content.remove_prefix(3);
    OfxScanner scanner(content, file, used.encoding, progress);
    scanner.scan();
    if (scanner.transactions() == 0)
        throw ImportError("Το αρχείο OFX δεν έχει καμία κίνηση.");
    file.accounts = scanner.accounts();
    const std::vector<AccountSummary>& accounts = file.accounts;
    const auto chosen = std::find_if(accounts.begin(), accounts.end(), [&](const auto& account) {
        return account.name == used.account;
    });
    if (!used.account.empty() && chosen == accounts.end())
        throw ImportError("Το αρχείο OFX δεν έχει λογαριασμό «" + used.account +
                          "». Οι λογαριασμοί του:" + accountList(accounts));
    std::vector<std::string> withMovements;
    for (const AccountSummary& account : accounts) {
        if (account.movements > 0)
            withMovements.push_back(account.name);
    }
    if (used.account.empty() && withMovements.size() > 1)
        throw ImportChoiceNeeded(
            ImportChoiceNeeded::Kind::Account,
            "Το αρχείο OFX έχει " + std::to_string(withMovements.size()) +
                " λογαριασμούς με κινήσεις· διαλέξτε έναν:" + accountList(accounts),
            withMovements, accounts);
    const AccountSummary* account = chosen != accounts.end() ? &*chosen
                                    : accounts.size() == 1   ? &accounts.front()
                                                             : nullptr;
    if (account != nullptr && account->movements == 0)
        throw ImportError("Ο λογαριασμός «" + account->name +
                          "» του αρχείου OFX δεν έχει "
                          "καμία κίνηση.");
    if (account != nullptr)
        requireCurrency(used, account->currency, "Οι κινήσεις του αρχείου είναι σε ");
    return file;
}

} // namespace tamisko::import
