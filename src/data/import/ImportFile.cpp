#include "data/import/ImportFile.h"

#include "data/import/RowCollector.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tamisko::import {
namespace {

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view extensionOf(std::string_view fileName)
{
    const size_t slash = fileName.find_last_of("/\\");
    const std::string_view name =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// The first bytes, lower case, without a byte order mark and leading blanks.
std::string openingOf(std::string_view content)
{
    if (content.starts_with("\xEF\xBB\xBF"))
        content.remove_prefix(3);
    const size_t start = content.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    return lowerAscii(content.substr(start, 4096));
}

// Whether a movement of this size can be held; a statement never has more.
bool plausibleAmount(double value)
{
    return std::isfinite(value) && std::fabs(value) < 1e12;
}

// The amount rounded to cents, half away from zero as written in decimals ("2.675" is
// 2.68 although its binary value is a little less); counts an amount that changed.
double inCents(double amount, int& rounded)
{
    const double cents = std::round(amount * 100.0 + std::copysign(1e-6, amount)) / 100.0;
    if (std::fabs(cents - amount) > 1e-9)
        ++rounded;
    return cents;
}

} // namespace

std::string_view formatName(Format format)
{
    switch (format) {
    case Format::Auto:
        return "auto";
    case Format::Delimited:
        return "csv";
    case Format::Qif:
        return "qif";
    case Format::Ofx:
        return "ofx";
    case Format::HomeBank:
        return "xhb";
    case Format::Camt:
        return "camt";
    case Format::Mt940:
        return "mt940";
    case Format::Book:
        return "tmk";
    }
    return "auto";
}

std::optional<Format> formatFromName(std::string_view name)
{
    const std::string lower = lowerAscii(name);
    for (const Format format : {Format::Auto, Format::Delimited, Format::Qif, Format::Ofx,
                                Format::HomeBank, Format::Camt, Format::Mt940, Format::Book}) {
        if (lower == formatName(format))
            return format;
    }
    if (lower == "qfx")
        return Format::Ofx;
    if (lower == "tsv" || lower == "txt")
        return Format::Delimited;
    if (lower == "sta" || lower == "940")
        return Format::Mt940;
    return std::nullopt;
}

int ImportFile::validRows() const
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const ImportRow& row) {
        return row.status == RowStatus::Valid;
    }));
}

int ImportFile::invalidRows() const
{
    return static_cast<int>(rows.size()) - validRows() + invalidLeftOut;
}

ImportError::ImportError(const std::string& message, int line) : Error(message), line_(line) {}

ImportCancelled::ImportCancelled() : Error("Η ανάγνωση του αρχείου διακόπηκε.") {}

void Progress::operator()(size_t done, size_t total) const
{
    if (report_)
        report_(done, total);
    checkCancelled();
}

void Progress::checkCancelled() const
{
    if (cancellation_ && cancellation_->requested())
        throw ImportCancelled();
}

ImportChoiceNeeded::ImportChoiceNeeded(Kind kind, const std::string& message,
                                       std::vector<std::string> options,
                                       std::vector<AccountSummary> accounts)
    : ImportError(message), kind_(kind), options_(std::move(options)),
      accounts_(std::move(accounts))
{}

Format detectFormat(std::string_view content, std::string_view fileName)
{
    if (looksLikeBook(content) || lowerAscii(extensionOf(fileName)) == "tmk")
        return Format::Book;
    const std::string opening = openingOf(content);
    if (opening.starts_with("ofxheader") || opening.find("<ofx>") != std::string::npos ||
        (opening.starts_with("<?xml") && opening.find("<?ofx") != std::string::npos))
        return Format::Ofx;
    if (opening.starts_with("<?xml") && opening.find("<homebank") != std::string::npos)
        return Format::HomeBank;
    if (opening.starts_with("<homebank"))
        return Format::HomeBank;
    if ((opening.starts_with("<?xml") || opening.starts_with("<document")) &&
        looksLikeCamt(opening))
        return Format::Camt;
    if (opening.starts_with(":20:") || opening.starts_with("{1:") || looksLikeMt940(opening))
        return Format::Mt940;
    if (opening.starts_with("!type:") || opening.starts_with("!account") ||
        opening.starts_with("!option"))
        return Format::Qif;
    const std::string extension = lowerAscii(extensionOf(fileName));
    if (extension == "qif")
        return Format::Qif;
    if (extension == "ofx" || extension == "qfx")
        return Format::Ofx;
    if (extension == "xhb")
        return Format::HomeBank;
    if (extension == "sta" || extension == "940" || extension == "mt940")
        return Format::Mt940;
    return Format::Delimited;
}

ImportFile readImport(std::string_view content, const ReadSettings& settings,
                      std::string_view fileName, const Progress& progress)
{
    progress.checkCancelled();
    if (content.find_first_not_of(" \t\r\n") == std::string_view::npos || content == "\xEF\xBB\xBF")
        throw ImportError("Το αρχείο είναι κενό.");
    ReadSettings used = settings;
    if (used.format == Format::Auto)
        used.format = detectFormat(content, fileName);
    ImportFile file;
    switch (used.format) {
    case Format::Qif:
        file = readQif(content, used);
        break;
    case Format::Ofx:
        file = readOfx(content, used, progress);
        break;
    case Format::HomeBank:
        file = readHomeBank(content, used);
        break;
    case Format::Camt:
        file = readCamt(content, used);
        break;
    case Format::Mt940:
        file = readMt940(content, used);
        break;
    case Format::Book:
        file = readBookCopy(content, used);
        break;
    case Format::Auto:
    case Format::Delimited:
        used.format = Format::Delimited;
        file = readDelimited(content, used, progress);
        break;
    }
    // The rows as many as there are: a vector grown by doubling holds up to twice that.
    file.rows.shrink_to_fit();
    // A reader that tells no progress ran to its end; what it read is not kept.
    progress.checkCancelled();
    if (file.rows.empty() && file.dataRows == 0)
        throw ImportError("Το αρχείο δεν έχει καμία γραμμή κινήσεων.");
    return file;
}

ImportFile readImportFile(const std::string& fileName, const ReadSettings& settings)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw ImportError("Το αρχείο «" + fileName + "» δεν ανοίγει.");
    // Read into room of the file's size at once: a string grown as it is read would hold
    // up to twice the file, and a copy of it while it grows.
    std::string content;
    std::error_code unknownSize;
    if (const auto size = std::filesystem::file_size(fileName, unknownSize); !unknownSize) {
        content.resize(size);
        in.read(content.data(), static_cast<std::streamsize>(size));
        content.resize(static_cast<size_t>(in.gcount()));
    }
    if (!in.bad())
        content.append(std::istreambuf_iterator<char>(in),
                       std::istreambuf_iterator<char>()); // what a growing file added
    if (in.bad())
        throw ImportError("Το αρχείο «" + fileName + "» δεν διαβάζεται.");
    return readImport(content, settings, fileName);
}

// TextStore -------------------------------------------------------------------------

uint32_t TextStore::add(std::string_view text)
{
    if (text.empty())
        return 0;
    if (blocks_.empty() || blocks_.back().size() + text.size() > kBlockSize) {
        if (blocks_.size() >= (size_t{1} << 32) / kBlockSize)
            throw ImportError("Το αρχείο έχει περισσότερο κείμενο απ' όσο χωράει στη μνήμη.");
        blocks_.emplace_back().reserve(kBlockSize);
    }
    std::string& block = blocks_.back();
    const size_t start = (blocks_.size() - 1) * kBlockSize + block.size();
    block.append(text);
    return static_cast<uint32_t>(start);
}

std::string_view TextStore::at(uint32_t start, size_t size) const
{
    if (size == 0)
        return {};
    return std::string_view(blocks_[start / kBlockSize]).substr(start % kBlockSize, size);
}

uint32_t TextStore::extendLast(uint32_t start, size_t size, std::string_view more)
{
    if (size > 0 && start / kBlockSize == blocks_.size() - 1 &&
        start % kBlockSize + size == blocks_.back().size() &&
        blocks_.back().size() + more.size() <= kBlockSize) {
        blocks_.back().append(more);
        return start;
    }
    std::string whole(at(start, size));
    whole += more;
    return add(whole);
}

std::string_view ImportFile::description(const ImportRow& row) const
{
    return texts_.at(row.description_, row.descriptionSize_);
}

std::string_view ImportFile::category(const ImportRow& row) const
{
    return row.category_ == 0 ? std::string_view() : categories_[row.category_ - 1];
}

std::string_view ImportFile::reason(const ImportRow& row) const
{
    return row.status == RowStatus::Valid ? std::string_view() : reasons_[row.reason_];
}

// RowCollector ---------------------------------------------------------------------

static_assert(kDescriptionLength <= UINT8_MAX, "a description's size is kept in a byte");
static_assert(kKeptProblems <= UINT8_MAX, "a kept reason's number is kept in a byte");

RowCollector::RowCollector(ImportFile& file) : file_(file)
{
    for (size_t i = 0; i < file_.categories_.size(); ++i)
        categoryNumbers_.try_emplace(file_.categories_[i], static_cast<uint32_t>(i + 1));
}

uint32_t RowCollector::categoryNumber(const std::string& name)
{
    if (name.empty())
        return 0;
    const auto [found, added] =
        categoryNumbers_.try_emplace(name, static_cast<uint32_t>(file_.categories_.size() + 1));
    if (added)
        file_.categories_.push_back(name);
    return found->second;
}

uint8_t RowCollector::reasonNumber(std::string reason)
{
    // Few invalid rows are kept, and files repeat their reasons: a search is enough.
    const auto found = std::find(file_.reasons_.begin(), file_.reasons_.end(), reason);
    if (found != file_.reasons_.end())
        return static_cast<uint8_t>(found - file_.reasons_.begin());
    file_.reasons_.push_back(std::move(reason));
    return static_cast<uint8_t>(file_.reasons_.size() - 1);
}

void RowCollector::addSigned(int line, double date, double amount, std::string_view descriptionUtf8,
                             std::string_view categoryUtf8)
{
    addSides(line, date, amount > 0 ? amount : 0, amount < 0 ? -amount : 0, descriptionUtf8,
             categoryUtf8);
}

void RowCollector::addSides(int line, double date, double receipt, double payment,
                            std::string_view descriptionUtf8, std::string_view categoryUtf8)
{
    ++file_.dataRows;
    if (!plausibleAmount(receipt) || !plausibleAmount(payment)) {
        --file_.dataRows;
        addInvalid(line, "Το ποσό είναι εκτός ορίων.", descriptionUtf8);
        return;
    }
    receipt = inCents(std::fabs(receipt), file_.roundedAmounts);
    payment = inCents(std::fabs(payment), file_.roundedAmounts);
    if (receipt == 0 && payment == 0) {
        skip(line, "Μηδενικό ποσό.");
        return;
    }
    ImportRow row;
    row.line = line;
    row.date = date;
    row.receipt = receipt;
    row.payment = payment;
    const std::string description =
        toCp1253(descriptionUtf8, kDescriptionLength, file_.textChanges);
    row.description_ = file_.texts_.add(description);
    row.descriptionSize_ = static_cast<uint8_t>(description.size());
    row.category_ = categoryNumber(toCp1253(categoryUtf8, kCategoryLength, file_.textChanges));
    file_.rows.push_back(row);
}

void RowCollector::addInvalid(int line, std::string reason, std::string_view descriptionUtf8)
{
    ++file_.dataRows;
    if (++invalid_ > kKeptProblems) {
        ++file_.invalidLeftOut;
        return;
    }
    ImportRow row;
    row.line = line;
    row.status = RowStatus::Invalid;
    row.reason_ = reasonNumber(std::move(reason));
    TextChanges ignored; // invalid rows are not imported: their texts change nothing
    const std::string description = toCp1253(descriptionUtf8, kDescriptionLength, ignored);
    row.description_ = file_.texts_.add(description);
    row.descriptionSize_ = static_cast<uint8_t>(description.size());
    file_.rows.push_back(row);
}

bool RowCollector::appendToLast(std::string_view textUtf8)
{
    if (file_.rows.empty() || file_.rows.back().status != RowStatus::Valid)
        return false;
    ImportRow& last = file_.rows.back();
    const size_t size = last.descriptionSize_;
    const size_t room = kDescriptionLength - std::min(size, kDescriptionLength);
    if (room <= 1) {
        ++file_.textChanges.cutTexts;
        return true;
    }
    const std::string more = toCp1253(textUtf8, room - 1, file_.textChanges);
    if (more.empty())
        return true;
    const std::string added = (size == 0 ? "" : " ") + more;
    last.description_ = file_.texts_.extendLast(last.description_, size, added);
    last.descriptionSize_ = static_cast<uint8_t>(size + added.size());
    return true;
}

void RowCollector::skip(int line, std::string reason)
{
    skipLine(file_, line, std::move(reason));
}

void skipLine(ImportFile& file, int line, std::string reason)
{
    if (file.skipped.size() < kKeptProblems)
        file.skipped.push_back({line, std::move(reason)});
    ++file.skippedLines;
}

ImportFile fileOfRecords(const ReadSettings& settings, Format format)
{
    ImportFile file;
    file.settings = settings;
    file.settings.format = format;
    file.settings.separator = 0;
    file.settings.headerLine = kNoHeader;
    file.settings.columns.reset();
    return file;
}

std::string subcategoryName(std::string_view parent, std::string_view child)
{
    if (parent.empty())
        return std::string(child);
    std::string path = std::string(parent) + ":" + std::string(child);
    TextChanges ignored;
    if (toCp1253(path, kCategoryLength + 1, ignored).size() <= kCategoryLength)
        return path;
    return std::string(child);
}

std::string joinDescription(std::string_view first, std::string_view second)
{
    const auto blank = [](std::string_view text) {
        return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
    };
    if (blank(second))
        return std::string(first);
    if (blank(first))
        return std::string(second);
    return std::string(first) + " - " + std::string(second);
}

std::string atLine(std::string_view message, int line)
{
    return std::string(message) + " (γραμμή " + std::to_string(line) + ")";
}

std::string accountList(const std::vector<AccountSummary>& accounts)
{
    std::string list;
    for (const AccountSummary& account : accounts) {
        list += "\n  «" + account.name + "»";
        if (!account.currency.empty())
            list += " (" + account.currency + ")";
        list += ": " + std::to_string(account.movements) +
                (account.movements == 1 ? " κίνηση" : " κινήσεις");
    }
    return list;
}

void requireCurrency(const ReadSettings& settings, std::string_view currency,
                     std::string_view subject)
{
    if (currency.empty() || currency == settings.bookCurrency ||
        currency == settings.acceptedCurrency)
        return;
    throw ImportChoiceNeeded(ImportChoiceNeeded::Kind::Currency,
                             std::string(subject) + std::string(currency) + ", όχι σε " +
                                 settings.bookCurrency +
                                 ". Τα ποσά θα περάσουν όπως είναι γραμμένα, χωρίς μετατροπή.",
                             {std::string(currency)});
}

} // namespace tamisko::import
