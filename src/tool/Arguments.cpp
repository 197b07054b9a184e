#include "tool/Arguments.h"

#include "data/LocaleSettings.h"

#include <algorithm>

namespace tamisko::tool {
namespace {

bool accepts(std::span<const Option> accepted, Option option)
{
    return std::find(accepted.begin(), accepted.end(), option) != accepted.end();
}

// An option with a value, "--name VALUE" or "--name=VALUE"; false when the word is not
// this option.
bool takeValueOption(std::span<const std::string_view> words, size_t& i, std::string_view name,
                     std::string_view valueHint, std::optional<std::string>& value)
{
    const std::string_view word = words[i];
    if (!word.starts_with(name))
        return false;
    const std::string_view rest = word.substr(name.size());
    if (rest.starts_with("=")) {
        value = std::string(rest.substr(1));
        return true;
    }
    if (!rest.empty())
        return false;
    if (i + 1 == words.size())
        throw UsageError("το " + std::string(name) + " θέλει " + std::string(valueHint));
    value = std::string(words[++i]);
    return true;
}

// A date option, "--name DATE" or "--name=DATE"; false when the word is not this option.
bool takeDateOption(std::span<const std::string_view> words, size_t& i, std::string_view name,
                    std::optional<std::string>& value)
{
    return takeValueOption(words, i, name, "ημερομηνία εεεε-μμ-ηη", value);
}

bool takeImportOption(std::span<const std::string_view> words, size_t& i, ImportOptions& options)
{
    const std::string_view word = words[i];
    if (word == "--create") {
        options.create = true;
        return true;
    }
    if (word == "--dry-run") {
        options.dryRun = true;
        return true;
    }
    if (word == "--keep-duplicates") {
        options.keepDuplicates = true;
        return true;
    }
    return takeValueOption(words, i, "--format", "auto, csv, qif, ofx, xhb, camt, mt940 ή tmk",
                           options.format) ||
           takeValueOption(words, i, "--columns", "κατάλογο όπως date=1,description=2,amount=3",
                           options.columns) ||
           takeValueOption(words, i, "--date-order", "dmy, mdy ή ymd", options.dateOrder) ||
           takeValueOption(words, i, "--decimal", "«,» ή «.»", options.decimal) ||
           takeValueOption(words, i, "--separator", "«;», «,», tab ή pipe («|»)",
                           options.separator) ||
           takeValueOption(words, i, "--encoding", "utf-8, cp1253, iso-8859-7, cp1252 ή latin1",
                           options.encoding) ||
           takeValueOption(words, i, "--category", "όνομα κατηγορίας", options.category) ||
           takeValueOption(words, i, "--account", "όνομα λογαριασμού", options.account) ||
           takeValueOption(words, i, "--currency", "κωδικό νομίσματος όπως USD", options.currency);
}

} // namespace

Arguments parseArguments(std::span<const std::string_view> words, std::span<const Option> accepted,
                         size_t fileCount)
{
    Arguments arguments;
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (optionsEnded || !word.starts_with("-") || word == "-") {
            arguments.files.emplace_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--password-stdin" && accepts(accepted, Option::PasswordStdin)) {
            arguments.passwordFromStdin = true;
        } else if (word == "--json" && accepts(accepted, Option::Json)) {
            arguments.json = true;
        } else if (word == "--force" && accepts(accepted, Option::Force)) {
            arguments.force = true;
        } else if (accepts(accepted, Option::Today) &&
                   takeDateOption(words, i, "--today", arguments.today)) {
            // taken with its value
        } else if (accepts(accepted, Option::Month) &&
                   takeValueOption(words, i, "--month", "μήνα εεεε-μμ", arguments.month)) {
            // taken with its value
        } else if (accepts(accepted, Option::Months) &&
                   takeValueOption(words, i, "--months", "αριθμό μηνών", arguments.months)) {
            // taken with its value
        } else if (word == "--new-password-stdin" && accepts(accepted, Option::NewPasswordStdin)) {
            arguments.newPasswordFromStdin = true;
        } else if (accepts(accepted, Option::Protection) &&
                   takeValueOption(words, i, "--protection", "none, legacy ή modern",
                                   arguments.protection)) {
            // taken with its value
        } else if (word.starts_with("--locale=") && accepts(accepted, Option::Locale)) {
            arguments.locale = std::string(word.substr(9));
        } else if (word == "--locale" && accepts(accepted, Option::Locale)) {
            if (i + 1 == words.size())
                throw UsageError("το --locale θέλει όνομα τοπικών ρυθμίσεων όπως el_GR");
            arguments.locale = std::string(words[++i]);
        } else if (word.starts_with("--steps=") && accepts(accepted, Option::Steps)) {
            arguments.steps = std::string(word.substr(8));
        } else if (word == "--steps" && accepts(accepted, Option::Steps)) {
            if (i + 1 == words.size())
                throw UsageError("το --steps θέλει αριθμό βημάτων");
            arguments.steps = std::string(words[++i]);
        } else if (word.starts_with("--days=") && accepts(accepted, Option::Days)) {
            arguments.days = std::string(word.substr(7));
        } else if (word == "--days" && accepts(accepted, Option::Days)) {
            if (i + 1 == words.size())
                throw UsageError("το --days θέλει αριθμό ημερών από 1 έως 999");
            arguments.days = std::string(words[++i]);
        } else if (accepts(accepted, Option::Period) &&
                   (takeDateOption(words, i, "--from", arguments.from) ||
                    takeDateOption(words, i, "--to", arguments.to))) {
            // taken with its value
        } else if (accepts(accepted, Option::Import) &&
                   takeImportOption(words, i, arguments.import)) {
            // taken with its value
        } else if (word == "--password") {
            throw UsageError("ο κωδικός δεν δίνεται στη γραμμή εντολών: δώστε τον στο "
                             "TAMISKO_PASSWORD ή με --password-stdin");
        } else if (accepts(accepted, Option::Words)) {
            arguments.files.emplace_back(word); // a word such as -κατ:ΔΕΗ
        } else {
            throw UsageError("άγνωστη επιλογή " + std::string(word));
        }
    }
    if (accepts(accepted, Option::Words) && arguments.files.size() > fileCount) {
        arguments.words.assign(arguments.files.begin() + static_cast<std::ptrdiff_t>(fileCount),
                               arguments.files.end());
        arguments.files.resize(fileCount);
    }
    if (arguments.files.size() != fileCount)
        throw UsageError("αναμενόταν " + std::to_string(fileCount) +
                         (fileCount == 1 ? " όνομα αρχείου" : " ονόματα αρχείων") + ", δόθηκαν " +
                         std::to_string(arguments.files.size()));
    return arguments;
}

RegionalSettings settingsFor(const Arguments& arguments)
{
    if (!arguments.locale)
        return RegionalSettingsFromEnvironment();
    if (auto settings = RegionalSettingsForLocale(*arguments.locale))
        return *settings;
    throw UsageError("άγνωστες τοπικές ρυθμίσεις " + *arguments.locale +
                     " (γνωστές: el_GR, en_US, en_GB, de_DE, C)");
}

} // namespace tamisko::tool
