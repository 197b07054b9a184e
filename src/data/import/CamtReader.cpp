// ISO 20022 bank-to-customer statements (camt.053, and the camt.052 and camt.054
// reports of the same shape): the booked entries of one account.
#include "data/DayNumber.h"
#include "data/import/ImportFile.h"
#include "data/import/RowCollector.h"
#include "data/import/XmlStream.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tamisko::import {
namespace {

// The date of "2024-01-05" or "2024-01-05T10:00:00+01:00": the calendar date written.
std::optional<double> isoDate(std::string_view text)
{
    return text.size() >= 10 ? parseDateCell(text.substr(0, 10), DateOrder::YearMonthDay)
                             : std::nullopt;
}

// What an entry (<Ntry>) says, as far as an import reads it.
struct Entry
{
    int line = 0;
    std::string status;     // Sts/Cd, else Sts
    std::string statusCode; // Sts/Cd
    std::string indicator;  // CdtDbtInd: "DBIT" or "CRDT"
    std::string amount;
    std::string currency; // Amt's Ccy
    std::string bookingDate;
    std::string bookingDateTime;
    std::string reference; // AcctSvcrRef, else NtryRef
    std::string entryReference;
    std::string entryInformation; // AddtlNtryInf
    std::string creditor;         // RltdPties/Cdtr/Nm, else .../Pty/Nm
    std::string creditorParty;
    std::string debtor;
    std::string debtorParty;
    std::string transactionInformation; // AddtlTxInf
    std::string remittance;             // the Ustrd lines joined
};

// Who paid or was paid, and why: the counterpart is the creditor of a debit and the
// debtor of a credit.
std::string descriptionOf(const Entry& entry, bool debit)
{
    const std::string& name = debit ? entry.creditor : entry.debtor;
    const std::string& party = debit ? entry.creditorParty : entry.debtorParty;
    std::string_view purpose = entry.remittance;
    if (purpose.empty())
        purpose = entry.transactionInformation;
    if (purpose.empty())
        purpose = entry.entryInformation;
    return joinDescription(name.empty() ? party : name, purpose);
}

// A statement, report or notification (<Stmt>, <Rpt>, <Ntfctn>): its account and the
// number of its entries.
struct Statement
{
    std::string account; // IBAN, else the other identification
    int entries = 0;
};

// The elements read, by their paths from an entry, and the texts they give.
using EntryField = std::string Entry::*;
const std::pair<std::string_view, EntryField> kEntryFields[] = {
    {"Sts", &Entry::status},
    {"Sts/Cd", &Entry::statusCode},
    {"CdtDbtInd", &Entry::indicator},
    {"Amt", &Entry::amount},
    {"BookgDt/Dt", &Entry::bookingDate},
    {"BookgDt/DtTm", &Entry::bookingDateTime},
    {"AcctSvcrRef", &Entry::reference},
    {"NtryRef", &Entry::entryReference},
    {"AddtlNtryInf", &Entry::entryInformation},
    {"NtryDtls/TxDtls/AddtlTxInf", &Entry::transactionInformation},
    {"NtryDtls/TxDtls/RltdPties/Cdtr/Nm", &Entry::creditor},
    {"NtryDtls/TxDtls/RltdPties/Cdtr/Pty/Nm", &Entry::creditorParty},
    {"NtryDtls/TxDtls/RltdPties/Dbtr/Nm", &Entry::debtor},
    {"NtryDtls/TxDtls/RltdPties/Dbtr/Pty/Nm", &Entry::debtorParty},
    {"NtryDtls/TxDtls/RmtInf", nullptr}, // the lines of the purpose are its Ustrd children
};

// The paths read, as a tree of names from two roots, a statement and an entry: an
// element is followed by its node, so that no path is spelled out while reading.
class PathTree
{
public:
    static constexpr int kStatement = 0;
    static constexpr int kEntry = 1;
    static constexpr int kNone = -1;
    enum class Account
    {
        None,
        Iban,  // Acct/Id/IBAN
        Other, // Acct/Id/Othr/Id
    };
    struct Node
    {
        int parent = kNone;
        std::string_view name;
        EntryField field = nullptr;
        Account account = Account::None;
    };

    static const PathTree& instance()
    {
        static const PathTree tree;
        return tree;
    }
    // The node of the child of that name, kNone when no path read goes through it.
    int child(int node, std::string_view name) const
    {
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].parent == node && nodes_[i].name == name)
                return static_cast<int>(i);
        }
        return kNone;
    }
    const Node& operator[](int node) const { return nodes_[static_cast<size_t>(node)]; }
    int purposeLines() const { return purposeLines_; }

private:
    PathTree() : nodes_(2)
    {
        for (const auto& [path, field] : kEntryFields) {
            const int node = add(kEntry, path);
            nodes_[static_cast<size_t>(node)].field = field;
            if (!field)
                purposeLines_ = node;
        }
        nodes_[static_cast<size_t>(add(kStatement, "Acct/Id/IBAN"))].account = Account::Iban;
        nodes_[static_cast<size_t>(add(kStatement, "Acct/Id/Othr/Id"))].account = Account::Other;
    }
    int add(int node, std::string_view path)
    {
        while (!path.empty()) {
            const size_t slash = std::min(path.find('/'), path.size());
            const std::string_view name = path.substr(0, slash);
            path.remove_prefix(std::min(slash + 1, path.size()));
            int next = child(node, name);
            if (next == kNone) {
                nodes_.push_back({node, name});
                next = static_cast<int>(nodes_.size() - 1);
            }
            node = next;
        }
        return node;
    }

    std::vector<Node> nodes_;
    int purposeLines_ = kNone;
};

// Reads the document one element at a time: each statement's account, and each entry of
// it handed over whole. Of every element only the first of its name counts, as on a path
// (Acct/Id/IBAN), except the lines of the purpose (RmtInf/Ustrd), which are joined; the
// elements on no path read are not looked into.
class CamtElements : public XmlHandler
{
public:
    using StatementDone = std::function<void(const Statement&)>;
    // With the account of the statement the entry is in, as far as it is known by then
    // (the account comes before the entries).
    using EntryDone = std::function<void(const std::string& account, const Entry&)>;

    CamtElements(StatementDone statementDone, EntryDone entryDone)
        : statementDone_(std::move(statementDone)), entryDone_(std::move(entryDone))
    {}

    void start(std::string_view qualifiedName, const char* const* attributes, int line) override
    {
        const std::string_view name = localName(qualifiedName);
        const Frame* parent = depth_ > 0 ? &stack_[depth_ - 1] : nullptr;
        Frame frame;
        if (depth_ == 2 && (name == "Stmt" || name == "Rpt" || name == "Ntfctn")) {
            frame.kind = Kind::Statement;
            frame.node = PathTree::kStatement;
            statement_ = {};
            otherAccount_.clear();
        } else if (parent && parent->kind == Kind::Statement && name == "Ntry") {
            frame.kind = Kind::Entry;
            frame.node = PathTree::kEntry;
            entry_ = {};
            entry_.line = line;
        } else if (parent) {
            frame.kind = parent->kind == Kind::Statement || parent->kind == Kind::Entry
                             ? Kind::Inside
                             : parent->kind;
            frame.inEntry = parent->inEntry || parent->kind == Kind::Entry;
            const PathTree& tree = PathTree::instance();
            if (parent->node != PathTree::kNone) {
                const int node = tree.child(parent->node, name);
                const uint64_t bit = node == PathTree::kNone ? 0 : uint64_t{1} << node;
                if (bit && !(parent->seen & bit)) {
                    stack_[depth_ - 1].seen |= bit;
                    frame.node = node;
                    if (tree[node].field == &Entry::amount)
                        entry_.currency = attributeOf(attributes, "Ccy");
                }
            }
            frame.purposeLine = name == "Ustrd" && parent->node != PathTree::kNone &&
                                parent->node == tree.purposeLines();
        }
        push(frame);
    }

    void text(std::string_view text) override
    {
        Frame& frame = stack_[depth_ - 1];
        if (frame.kind == Kind::Inside && (frame.node != PathTree::kNone || frame.purposeLine))
            frame.text += text;
    }

    void end(std::string_view) override
    {
        Frame& frame = stack_[--depth_];
        if (frame.text.find_first_not_of(" \t\r\n") == std::string::npos)
            frame.text.clear();
        switch (frame.kind) {
        case Kind::Statement:
            if (statement_.account.empty())
                statement_.account = std::move(otherAccount_);
            statementDone_(statement_);
            return;
        case Kind::Entry:
            ++statement_.entries;
            entryDone_(statement_.account.empty() ? otherAccount_ : statement_.account, entry_);
            return;
        case Kind::Inside:
            break;
        case Kind::Outside:
            return;
        }
        if (frame.purposeLine) {
            entry_.remittance = joinDescription(entry_.remittance, frame.text);
            return;
        }
        if (frame.node == PathTree::kNone)
            return;
        const PathTree::Node& node = PathTree::instance()[frame.node];
        if (node.field && frame.inEntry)
            entry_.*node.field = frame.text;
        else if (node.account == PathTree::Account::Iban)
            statement_.account = frame.text;
        else if (node.account == PathTree::Account::Other)
            otherAccount_ = frame.text;
    }

private:
    enum class Kind
    {
        Outside,   // the document and its message
        Statement, // <Stmt>, <Rpt>, <Ntfctn>
        Entry,     // <Ntry> of a statement
        Inside,    // within a statement or an entry
    };
    struct Frame
    {
        Kind kind = Kind::Outside;
        bool inEntry = false;
        bool purposeLine = false; // a line of the purpose (RmtInf/Ustrd)
        // The node of its path when every element from the statement or entry on was the
        // first of its name on the way to an element read.
        int node = PathTree::kNone;
        uint64_t seen = 0; // the nodes met among its children
        std::string text;
    };

    // The frames stay with their texts' room, for the next elements at their depth.
    void push(const Frame& frame)
    {
        if (depth_ == stack_.size())
            stack_.emplace_back();
        Frame& slot = stack_[depth_++];
        std::string text = std::move(slot.text);
        text.clear();
        slot = frame;
        slot.text = std::move(text);
    }

    StatementDone statementDone_;
    EntryDone entryDone_;
    std::vector<Frame> stack_;
    size_t depth_ = 0;
    Statement statement_;
    std::string otherAccount_;
    Entry entry_;
};

void readCamtElements(std::string_view content, CamtElements::StatementDone statementDone,
                      CamtElements::EntryDone entryDone)
{
    CamtElements handler(std::move(statementDone), std::move(entryDone));
    readXml(content, handler, "Το αρχείο ISO 20022 δεν είναι έγκυρο XML");
}

} // namespace

bool looksLikeCamt(std::string_view opening)
{
    return opening.find("camt.05") != std::string_view::npos ||
           opening.find("bktocstmrstmt") != std::string_view::npos ||
           opening.find("bktocstmracctrpt") != std::string_view::npos;
}

ImportFile readCamt(std::string_view content, const ReadSettings& settings)
{
    ImportFile file = fileOfRecords(settings, Format::Camt);
    ReadSettings& used = file.settings;
    used.encoding = Encoding::Utf8;

    // One pass: the rows of every entry of the account asked for, or of all when none is;
    // what needs the user's choice (another account, another currency) is asked once the
    // whole document is known, the account first.
    std::vector<Statement> statements;
    RowCollector rows(file);
    int pending = 0;
    std::string otherCurrency; // the first of an entry that the book does not take
    const auto addEntry = [&](const std::string& account, const Entry& entry) {
        if (!used.account.empty() && account != used.account)
            return;
        const int line = entry.line;
        const std::string& status = entry.statusCode.empty() ? entry.status : entry.statusCode;
        if (status == "PDNG" || status == "INFO") {
            ++pending;
            rows.skip(line, "Εκκρεμής κίνηση, χωρίς λογιστική ημερομηνία ακόμη.");
            return;
        }
        const bool debit = entry.indicator == "DBIT";
        const std::string description = descriptionOf(entry, debit);
        std::optional<double> date = isoDate(entry.bookingDate);
        if (!date)
            date = isoDate(entry.bookingDateTime);
        const auto amount = parseAmountCell(entry.amount, '.');
        if (!date) {
            rows.addInvalid(line, "Λείπει ή δεν είναι έγκυρη η ημερομηνία λογισμού (BookgDt).",
                            description);
        } else if (!amount) {
            rows.addInvalid(line, "Λείπει ή δεν είναι έγκυρο το ποσό (Amt).", description);
        } else {
            if (otherCurrency.empty() && !entry.currency.empty() &&
                entry.currency != used.bookCurrency && entry.currency != used.acceptedCurrency)
                otherCurrency = entry.currency;
            const size_t before = file.rows.size();
            rows.addSigned(line, *date, debit ? -std::abs(*amount) : std::abs(*amount), description,
                           {});
            const std::string& reference =
                entry.reference.empty() ? entry.entryReference : entry.reference;
            if (file.rows.size() > before && !reference.empty())
                file.rows.back().transactionId = std::hash<std::string>{}(reference) | 1;
        }
    };
    readCamtElements(
        content, [&](const Statement& statement) { statements.push_back(statement); }, addEntry);
    if (statements.empty())
        throw ImportError("Το αρχείο δεν είναι αντίγραφο κίνησης ISO 20022 (camt.053).");

    // Several accounts: the one named, else the user chooses.
    std::vector<std::string> accounts;
    for (const Statement& statement : statements) {
        if (std::find(accounts.begin(), accounts.end(), statement.account) == accounts.end())
            accounts.push_back(statement.account);
    }
    if (!used.account.empty() &&
        std::find(accounts.begin(), accounts.end(), used.account) == accounts.end())
        throw ImportError("Το αρχείο δεν έχει λογαριασμό «" + used.account + "».");
    if (used.account.empty() && accounts.size() > 1) {
        std::vector<AccountSummary> summaries;
        for (const std::string& account : accounts) {
            int entries = 0;
            for (const Statement& statement : statements) {
                if (statement.account == account)
                    entries += statement.entries;
            }
            summaries.push_back({account, {}, entries});
        }
        throw ImportChoiceNeeded(ImportChoiceNeeded::Kind::Account,
                                 "Το αρχείο έχει κινήσεις " + std::to_string(accounts.size()) +
                                     " λογαριασμών· διαλέξτε έναν:" + accountList(summaries),
                                 accounts, summaries);
    }
    requireCurrency(used, otherCurrency, "Οι κινήσεις του αρχείου είναι σε ");
    if (pending > 0)
        file.notices.push_back("Παραλείφθηκαν " + std::to_string(pending) +
                               " εκκρεμείς κινήσεις· θα έρθουν με το επόμενο αντίγραφο, όταν "
                               "λογιστούν.");
    if (file.dataRows == 0 && file.skippedLines == 0)
        throw ImportError("Το αντίγραφο ISO 20022 δεν έχει καμία κίνηση.");
    return file;
}

} // namespace tamisko::import
