#pragma once

#include "data/import/ImportFile.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace tamisko::import {

// The size of the texts the movement and category tables hold.
inline constexpr size_t kDescriptionLength = 200;
inline constexpr size_t kCategoryLength = 30;

// Builds the rows of an ImportFile the same way for every format: texts into cp1253
// within their sizes, a zero amount skipped and reported, a failure kept as an invalid
// row with its reason.
class RowCollector
{
public:
    explicit RowCollector(ImportFile& file);

    // A movement of `amount` (positive: a receipt, negative: a payment).
    void addSigned(int line, double date, double amount, std::string_view descriptionUtf8,
                   std::string_view categoryUtf8);
    // A movement with both sides given (either may be 0).
    void addSides(int line, double date, double receipt, double payment,
                  std::string_view descriptionUtf8, std::string_view categoryUtf8);
    // A data row that cannot become a movement; the description is kept for showing.
    void addInvalid(int line, std::string reason, std::string_view descriptionUtf8 = {});
    void skip(int line, std::string reason);
    // Adds the text to the description of the last row, when that row is valid; false
    // when there is none.
    bool appendToLast(std::string_view textUtf8);

private:
    uint32_t categoryNumber(const std::string& name);
    uint8_t reasonNumber(std::string reason);

    ImportFile& file_;
    size_t invalid_ = 0;
    std::unordered_map<std::string, uint32_t> categoryNumbers_; // of file_.categories_
};

// Reports a line left out on purpose (kept among the first kKeptProblems, always counted).
void skipLine(ImportFile& file, int line, std::string reason);

// A file of a format without columns of its own (QIF, OFX, HomeBank): the settings as
// given, with the format named and the choices of delimited text cleared.
ImportFile fileOfRecords(const ReadSettings& settings, Format format);

// A subcategory's name as the book keeps it (UTF-8): "Parent:Child" when that fits in a
// category's name, so that children of the same name under different parents stay
// apart; the child's name alone when it does not (cut, the path would say neither).
std::string subcategoryName(std::string_view parent, std::string_view child);

// " - " between two texts when both exist.
std::string joinDescription(std::string_view first, std::string_view second);

// "... στη γραμμή N" and friends: messages that name the line.
std::string atLine(std::string_view message, int line);

// The accounts, one a line, with their currency and number of movements, for messages.
std::string accountList(const std::vector<AccountSummary>& accounts);

// Throws ImportChoiceNeeded (Kind::Currency) when the amounts are in a currency (ISO 4217)
// other than the book's that the user has not agreed to take in as written; `subject`
// starts the message ("Οι κινήσεις του αρχείου είναι σε ").
void requireCurrency(const ReadSettings& settings, std::string_view currency,
                     std::string_view subject);

} // namespace tamisko::import
