// ISO 20022 bank-to-customer statements (camt.053, and the camt.052 and camt.054
// reports of the same shape): the booked entries of one account.
#include "data/DayNumber.h"
#include "data/import/ImportFile.h"
#include "data/import/RowCollector.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>

namespace tamisko::import {
namespace {

// Element names without their namespace prefix ("camt:Ntry" is "Ntry").
std::string_view localName(const pugi::xml_node node)
{
    const std::string_view name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child(const pugi::xml_node parent, std::string_view name)
{
    for (const pugi::xml_node node : parent.children()) {
        if (localName(node) == name)
            return node;
    }
    return {};
}

// The node at the end of a path of child names ("BookgDt/Dt").
pugi::xml_node path(pugi::xml_node node, std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names) {
        if (!node)
            break;
        node = child(node, name);
    }
    return node;
}

std::string textAt(const pugi::xml_node node, std::initializer_list<std::string_view> names)
{
    return path(node, names).child_value();
}

// The date of "2024-01-05" or "2024-01-05T10:00:00+01:00": the calendar date written.
std::optional<double> isoDate(std::string_view text)
{
    return text.size() >= 10 ? parseDateCell(text.substr(0, 10), DateOrder::YearMonthDay)
                             : std::nullopt;
}

// Every statement, report or notification of the document, with its account.
std::vector<pugi::xml_node> statementsOf(const pugi::xml_node document)
{
    std::vector<pugi::xml_node> statements;
    for (const pugi::xml_node message : document.children()) {
        for (const pugi::xml_node statement : message.children()) {
            const std::string_view name = localName(statement);
            if (name == "Stmt" || name == "Rpt" || name == "Ntfctn")
                statements.push_back(statement);
        }
    }
    return statements;
}

std::string accountOf(const pugi::xml_node statement)
{
    std::string account = textAt(statement, {"Acct", "Id", "IBAN"});
    if (account.empty())
        account = textAt(statement, {"Acct", "Id", "Othr", "Id"});
    return account;
}

// Who paid or was paid, and why: the counterpart is the creditor of a debit and the
// debtor of a credit.
std::string descriptionOf(const pugi::xml_node entry, bool debit)
{
    const pugi::xml_node details = path(entry, {"NtryDtls", "TxDtls"});
    const std::string counterpart =
        textAt(details, {"RltdPties", debit ? "Cdtr" : "Dbtr", "Nm"}).empty()
            ? textAt(details, {"RltdPties", debit ? "Cdtr" : "Dbtr", "Pty", "Nm"})
            : textAt(details, {"RltdPties", debit ? "Cdtr" : "Dbtr", "Nm"});
    std::string purpose;
    for (const pugi::xml_node line : child(details, "RmtInf").children()) {
        if (localName(line) == "Ustrd")
            purpose = joinDescription(purpose, line.child_value());
    }
    if (purpose.empty())
        purpose = textAt(details, {"AddtlTxInf"});
    if (purpose.empty())
        purpose = textAt(entry, {"AddtlNtryInf"});
    return joinDescription(counterpart, purpose);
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

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        content.data(), content.size(), pugi::parse_default, pugi::encoding_auto);
    // Lines counted on from the last place asked for: entries come in the order of the
    // text, so the whole file is counted once, not once per entry.
    ptrdiff_t countedTo = 0;
    int countedLines = 1;
    const auto lineOf = [&](ptrdiff_t offset) {
        offset = std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(content.size()));
        if (offset < countedTo) {
            countedTo = 0;
            countedLines = 1;
        }
        countedLines += static_cast<int>(
            std::count(content.begin() + countedTo, content.begin() + offset, '\n'));
        countedTo = offset;
        return countedLines;
    };
    if (!parsed) {
        const int line = lineOf(parsed.offset);
        throw ImportError(atLine("Το αρχείο ISO 20022 δεν είναι έγκυρο XML", line), line);
    }
    const std::vector<pugi::xml_node> statements = statementsOf(document.document_element());
    if (statements.empty())
        throw ImportError("Το αρχείο δεν είναι αντίγραφο κίνησης ISO 20022 (camt.053).");

    // Several accounts: the one named, else the user chooses.
    std::vector<std::string> accounts;
    for (const pugi::xml_node statement : statements) {
        const std::string account = accountOf(statement);
        if (std::find(accounts.begin(), accounts.end(), account) == accounts.end())
            accounts.push_back(account);
    }
    if (!used.account.empty() &&
        std::find(accounts.begin(), accounts.end(), used.account) == accounts.end())
        throw ImportError("Το αρχείο δεν έχει λογαριασμό «" + used.account + "».");
    if (used.account.empty() && accounts.size() > 1) {
        std::vector<AccountSummary> summaries;
        for (const std::string& account : accounts) {
            int entries = 0;
            for (const pugi::xml_node statement : statements) {
                if (accountOf(statement) == account)
                    for (const pugi::xml_node entry : statement.children())
                        entries += localName(entry) == "Ntry";
            }
            summaries.push_back({account, {}, entries});
        }
        throw ImportChoiceNeeded(ImportChoiceNeeded::Kind::Account,
                                 "Το αρχείο έχει κινήσεις " + std::to_string(accounts.size()) +
                                     " λογαριασμών· διαλέξτε έναν:" + accountList(summaries),
                                 accounts, summaries);
    }

    RowCollector rows(file);
    int pending = 0;
    for (const pugi::xml_node statement : statements) {
        if (!used.account.empty() && accountOf(statement) != used.account)
            continue;
        for (const pugi::xml_node entry : statement.children()) {
            if (localName(entry) != "Ntry")
                continue;
            const int line = lineOf(entry.offset_debug());
            std::string status = textAt(entry, {"Sts", "Cd"});
            if (status.empty())
                status = textAt(entry, {"Sts"});
            if (status == "PDNG" || status == "INFO") {
                ++pending;
                rows.skip(line, "Εκκρεμής κίνηση, χωρίς λογιστική ημερομηνία ακόμη.");
                continue;
            }
            const bool debit = textAt(entry, {"CdtDbtInd"}) == "DBIT";
            const std::string description = descriptionOf(entry, debit);
            const std::string currency = child(entry, "Amt").attribute("Ccy").as_string();
            std::optional<double> date = isoDate(textAt(entry, {"BookgDt", "Dt"}));
            if (!date)
                date = isoDate(textAt(entry, {"BookgDt", "DtTm"}));
            const auto amount = parseAmountCell(textAt(entry, {"Amt"}), '.');
            if (!date) {
                rows.addInvalid(line, "Λείπει ή δεν είναι έγκυρη η ημερομηνία λογισμού (BookgDt).",
                                description);
            } else if (!amount) {
                rows.addInvalid(line, "Λείπει ή δεν είναι έγκυρο το ποσό (Amt).", description);
            } else {
                requireCurrency(used, currency, "Οι κινήσεις του αρχείου είναι σε ");
                const size_t before = file.rows.size();
                rows.addSigned(line, *date, debit ? -std::abs(*amount) : std::abs(*amount),
                               description, {});
                std::string reference = textAt(entry, {"AcctSvcrRef"});
                if (reference.empty())
                    reference = textAt(entry, {"NtryRef"});
                if (file.rows.size() > before && !reference.empty())
                    file.rows.back().transactionId = std::hash<std::string>{}(reference) | 1;
            }
        }
    }
    if (pending > 0)
        file.notices.push_back("Παραλείφθηκαν " + std::to_string(pending) +
                               " εκκρεμείς κινήσεις· θα έρθουν με το επόμενο αντίγραφο, όταν "
                               "λογιστούν.");
    if (file.dataRows == 0 && file.skippedLines == 0)
        throw ImportError("Το αντίγραφο ISO 20022 δεν έχει καμία κίνηση.");
    return file;
}

} // namespace tamisko::import
