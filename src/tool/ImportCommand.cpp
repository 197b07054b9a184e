#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/import/ImportFile.h"
#include "data/import/ImportPlan.h"
#include "data/import/RowCollector.h"
#include "tool/Commands.h"
#include "tool/DocumentJson.h"
#include "tool/Documents.h"
#include "tool/Password.h"
#include "tool/WriteLock.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>

namespace tamisko::tool {
namespace {

using namespace tamisko::import;

// The exit status when the file was read but some of its rows did not come in.
constexpr int kExitRowsLeftOut = 3;

int columnNumber(std::string_view text, std::string_view key)
{
    int value = 0;
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (value = std::stoi(std::string(text))) < 1)
        throw UsageError("--columns: το " + std::string(key) + " θέλει αριθμό στήλης από 1");
    return value - 1;
}

// date=N,description=N,amount=N or debit=N,credit=N, category=N, sign=N; from 1.
ColumnMapping parseColumns(std::string_view list)
{
    ColumnMapping mapping;
    size_t at = 0;
    while (at <= list.size()) {
        const size_t end = std::min(list.find(',', at), list.size());
        const std::string_view item = list.substr(at, end - at);
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            throw UsageError("--columns: αναμενόταν ΟΝΟΜΑ=N, όχι «" + std::string(item) + "»");
        const std::string_view key = item.substr(0, equals);
        const int column = columnNumber(item.substr(equals + 1), key);
        int* slot = key == "date"          ? &mapping.date
                    : key == "description" ? &mapping.description
                    : key == "amount"      ? &mapping.amount
                    : key == "debit"       ? &mapping.debit
                    : key == "credit"      ? &mapping.credit
                    : key == "category"    ? &mapping.category
                    : key == "sign"        ? &mapping.sign
                    : key == "counterpart" ? &mapping.counterpart
                    : key == "payer"       ? &mapping.payer
                    : key == "fee"         ? &mapping.fee
                                           : nullptr;
        if (slot == nullptr)
            throw UsageError("--columns: άγνωστη στήλη " + std::string(key) +
                             " (date, description, amount, debit, credit, category, sign, "
                             "counterpart, payer, fee)");
        *slot = column;
        at = end + 1;
    }
    if (mapping.date < 0)
        throw UsageError("το --columns θέλει date=N");
    if (!mapping.hasAmounts())
        throw UsageError("το --columns θέλει amount=N ή debit=N και credit=N");
    if (mapping.amount >= 0 && (mapping.debit >= 0 || mapping.credit >= 0))
        throw UsageError("το --columns παίρνει amount=N ή debit=N,credit=N, όχι και τα δύο");
    return mapping;
}

ReadSettings readSettings(const ImportOptions& options)
{
    ReadSettings settings;
    if (options.format) {
        const auto format = formatFromName(*options.format);
        if (!format)
            throw UsageError("το --format είναι auto, csv, qif, ofx, xhb, camt, mt940 ή tmk");
        settings.format = *format;
    }
    if (options.encoding) {
        const auto encoding = encodingFromName(*options.encoding);
        if (!encoding)
            throw UsageError("το --encoding είναι utf-8, cp1253, iso-8859-7, cp1252 ή latin1");
        settings.encoding = *encoding;
    }
    if (options.dateOrder) {
        const auto order = dateOrderFromName(*options.dateOrder);
        if (!order || *order == DateOrder::Auto)
            throw UsageError("το --date-order είναι dmy, mdy ή ymd");
        settings.dateOrder = *order;
    }
    if (options.decimal) {
        if (*options.decimal != "," && *options.decimal != ".")
            throw UsageError("το --decimal είναι «,» ή «.»");
        settings.decimalSign = options.decimal->front();
    }
    if (options.separator) {
        const std::string& separator = *options.separator;
        if (separator == "tab" || separator == "\t")
            settings.separator = '\t';
        else if (separator == "pipe")
            settings.separator = '|';
        else if (separator == ";" || separator == "," || separator == "|")
            settings.separator = separator.front();
        else
            throw UsageError("το --separator είναι «;», «,», tab ή pipe («|»)");
    }
    if (options.columns)
        settings.columns = parseColumns(*options.columns);
    if (options.account)
        settings.account = *options.account;
    if (options.currency)
        settings.acceptedCurrency = *options.currency;
    return settings;
}

double roundedSum(long double sum)
{
    return static_cast<double>(std::llround(sum * 10000.0L)) / 10000.0;
}

Json linesJson(const std::vector<std::pair<int, std::string>>& lines)
{
    Json list = Json::array();
    for (const auto& [line, reason] : lines)
        list.push_back({{"line", line}, {"reason", reason}});
    return list;
}

Json outcomeJson(const ImportPreview& preview, const ImportOutcome& outcome)
{
    const ImportFile& file = *preview.file;
    std::vector<std::pair<int, std::string>> invalid;
    for (const ImportRow& row : file.rows) {
        if (row.status == RowStatus::Invalid)
            invalid.emplace_back(row.line, file.reason(row));
    }
    std::vector<std::pair<int, std::string>> skipped;
    for (const SkippedLine& line : file.skipped)
        skipped.emplace_back(line.line, line.reason);
    Json created = Json::array();
    for (const std::string& name : outcome.categoriesCreated)
        created.push_back(cp1253::toUtf8OrThrow(name));

    Json json;
    json["format"] = formatName(file.settings.format);
    json["encoding"] = encodingName(file.settings.encoding);
    json["rows"] = file.dataRows;
    json["imported"] = outcome.imported;
    json["duplicates"] = preview.duplicateCount();
    json["possible_duplicates"] = preview.countOf(RowMark::PossibleDuplicate);
    // Rows that were scheduled movements: pending ones settled by the imported movement,
    // auto-posted ones given the bank's date and amount instead of a second movement.
    json["scheduled"] = outcome.scheduled;
    json["invalid"] = linesJson(invalid); // the first ones, with their lines
    json["invalid_count"] = file.invalidRows();
    json["skipped_lines"] = linesJson(skipped);
    json["skipped_count"] = file.skippedLines;
    json["rounded_amounts"] = file.roundedAmounts;
    json["notices"] = file.notices;
    json["categories_created"] = created;
    json["receipts"] = roundedSum(outcome.receipts);
    json["payments"] = roundedSum(outcome.payments);
    json["replaced_characters"] = file.textChanges.replacedCharacters();
    json["cut_texts"] = file.textChanges.cutTexts;
    if (file.settings.format == Format::Delimited) {
        json["separator"] = file.settings.separator == '\t'
                                ? std::string("\t")
                                : std::string(1, file.settings.separator);
        json["header_line"] =
            file.settings.headerLine > 0 ? Json(file.settings.headerLine) : Json(nullptr);
    }
    if (file.settings.format == Format::Delimited || file.settings.format == Format::Qif) {
        json["date_order"] = dateOrderName(file.settings.dateOrder);
        json["decimal"] = std::string(1, file.settings.decimalSign);
    }
    return json;
}

// What the command line says to decide what the file leaves open.
std::string optionFor(const ImportChoiceNeeded& question)
{
    switch (question.kind()) {
    case ImportChoiceNeeded::Kind::Account:
        return "Διαλέξτε λογαριασμό με --account ΟΝΟΜΑ.";
    case ImportChoiceNeeded::Kind::Currency:
        return "Για εισαγωγή χωρίς μετατροπή δώστε --currency " +
               (question.options().empty() ? std::string("ΝΟΜΙΣΜΑ") : question.options().front()) +
               ".";
    case ImportChoiceNeeded::Kind::Password:
        return "Το βιβλίο διαβάζεται με τον κωδικό του βιβλίου προορισμού (TAMISKO_PASSWORD ή "
               "--password-stdin).";
    case ImportChoiceNeeded::Kind::DateOrder:
        return "Δώστε τη σειρά με --date-order dmy (ημέρα πρώτα) ή --date-order mdy (μήνας πρώτα).";
    }
    return {};
}

} // namespace

int runImport(const Arguments& arguments, std::ostream& out)
{
    const std::string& book = arguments.files[0];
    const std::string& source = arguments.files[1];
    const ImportOptions& options = arguments.import;
    const ReadSettings settings = readSettings(options);
    PreviewOptions previewOptions;
    previewOptions.keepDuplicates = options.keepDuplicates;
    if (options.category) {
        TextChanges ignored;
        previewOptions.fallbackCategory = toCp1253(*options.category, kCategoryLength, ignored);
        if (previewOptions.fallbackCategory.empty())
            throw UsageError("το --category θέλει όνομα κατηγορίας");
    }
    const std::string password = documentPassword(arguments);
    // A dry run only reads; an import holds the book's lock from reading it to writing it.
    const WriteLock lock = options.dryRun ? WriteLock() : lockForWriting(book, arguments);

    DataMod data;
    const bool exists = std::filesystem::exists(book);
    if (exists) {
        openDocument(book, password, data);
    } else if (options.create) {
        data.NewDocument();
        data.DocumentPassword = password;
    } else {
        throw Error(book + ": το αρχείο δεν υπάρχει (με --create δημιουργείται νέο βιβλίο)");
    }

    ImportFile file;
    try {
        ReadSettings withPassword = settings;
        withPassword.bookPassword = password; // another copy of the book has the same
        file = readImportFile(source, withPassword);
    } catch (const ImportChoiceNeeded& question) {
        throw Error(source + ": " + question.what() + "\n" + optionFor(question));
    } catch (const ImportError& error) {
        throw Error(source + ": " + error.what());
    }
    previewOptions.schedules = data.Schedules;
    const ImportPreview preview =
        previewImport(std::move(file), data.CatTable, data.LogTable, previewOptions);
    const ImportOutcome outcome =
        options.dryRun
            ? plannedOutcome(preview, data.CatTable)
            : applyImport(data, preview, std::filesystem::path(source).filename().string());
    if (!options.dryRun && (outcome.imported > 0 || outcome.scheduled > 0 || !exists)) {
        writeWithBackup(book, [&] {
            data.SaveDocument(book);
            return data.fileFingerprint();
        });
    }
    out << formatJson(outcomeJson(preview, outcome)) << '\n';
    // Rows neither imported nor known to the book already: refused, or left to a person.
    const bool rowsLeftOut =
        preview.file->invalidRows() > 0 ||
        std::any_of(preview.rows.begin(), preview.rows.end(), [](const PreviewRow& row) {
            return row.mark == RowMark::PossibleDuplicate && !row.include;
        });
    return rowsLeftOut ? kExitRowsLeftOut : 0;
}

} // namespace tamisko::tool
