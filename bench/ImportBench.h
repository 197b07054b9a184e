#pragma once

#include <string>

namespace tamisko {
class DataMod;
}

namespace tamisko::bench {

// Writes (once per process) a bank statement of `rows` rows as UTF-8 CSV the way Greek
// banks give it: a preamble, a header, date, value date, description, amount and
// balance, a footer of totals; its descriptions are those of the generated books, so
// that the book teaches their categories. Returns the file's path.
std::string generateStatement(const std::string& directory, int rows);

// Writes (once per process) an OFX 1 statement of `rows` transactions, each with its
// FITID, name and memo, as a bank's export gives it. Returns the file's path.
std::string generateOfxStatement(const std::string& directory, int rows);

// Writes (once per process) the same kind of statement of `rows` movements as QIF, as a
// HomeBank book of one account, as ISO 20022 camt.053 and as SWIFT MT940, the way
// those programs and banks write them. Each returns the file's path.
std::string generateQifStatement(const std::string& directory, int rows);
std::string generateHomeBankStatement(const std::string& directory, int rows);
std::string generateCamtStatement(const std::string& directory, int rows);
std::string generateMt940Statement(const std::string& directory, int rows);

// Writes (once per process) a hostile CSV of about `bytes` bytes: a header and two
// movements around lines of junk a careless export or an attacker may give (rows of
// hundreds of cells, broken dates, amounts that are no numbers, unclosed quotes).
std::string generateHostileCsv(const std::string& directory, size_t bytes);

// Reads the statement and checks it against the book (categories and duplicates), as
// the import does before it asks; returns the rows it would import.
int readAndCheckStatement(const std::string& statement, DataMod& book);

} // namespace tamisko::bench
