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

// Reads the document one element at a time: each statement's account, and each entry of
// it handed over whole. Of every element only the first of its name counts, as on a path
// (Acct/Id/IBAN), except the lines of the purpose (RmtInf/Ustrd), which are joined.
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
        Frame frame;
        if (stack_.size() == 2 && (name == "Stmt" || name == "Rpt" || name == "Ntfctn")) {
            frame.kind = Kind::Statement;
            statement_ = {};
            otherAccount_.clear();
        } else if (!stack_.empty() && stack_.back().kind == Kind::Statement && name == "Ntry") {
            frame.kind = Kind::Entry;
            entry_ = {};
            entry_.line = line;
        } else if (!stack_.empty()) {
            Frame& parent = stack_.back();
            frame.kind = parent.kind == Kind::Statement || parent.kind == Kind::Entry ? Kind::Inside
                                                                                      : parent.kind;
            frame.inEntry = parent.inEntry || parent.kind == Kind::Entry;
            frame.onPath =
                parent.onPath && std::find(parent.children.begin(), parent.children.end(), name) ==
                                     parent.children.end();
            if (frame.onPath) {
                parent.children.emplace_back(name);
                frame.path =
                    parent.path.empty() ? std::string(name) : parent.path + "/" + std::string(name);
                if (frame.inEntry && frame.path == "Amt")
                    entry_.currency = attributeOf(attributes, "Ccy");
            }
            frame.purposeLine = name == "Ustrd" && frame.inEntry && parent.onPath &&
                                parent.path == "NtryDtls/TxDtls/RmtInf";
        }
        stack_.push_back(std::move(frame));
    }

    void text(std::string_view text) override
    {
        Frame& frame = stack_.back();
        if (frame.kind == Kind::Inside && (frame.onPath || frame.purposeLine))
            frame.text += text;
    }

    void end(std::string_view) override
    {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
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
        if (!frame.onPath)
            return;
        if (!frame.inEntry) {
            if (frame.path == "Acct/Id/IBAN")
                statement_.account = std::move(frame.text);
            else if (frame.path == "Acct/Id/Othr/Id")
                otherAccount_ = std::move(frame.text);
            return;
        }
        using Field = std::string Entry::*;
        static const std::pair<std::string_view, Field> kFields[] = {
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
        };
        for (const auto& [path, field] : kFields) {
            if (frame.path == path) {
                entry_.*field = std::move(frame.text);
                return;
            }
        }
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
        bool onPath =
            true; // every element from the statement or entry on was the first of its name
        bool purposeLine = false; // a line of the purpose (RmtInf/Ustrd)
        std::string path;         // from the statement or the entry, "Acct/Id/IBAN"
        std::string text;
        std::vector<std::string> children; // the names met among its children, on a path
    };
    StatementDone statementDone_;
    EntryDone entryDone_;
    std::vector<Frame> stack_;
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
