#include "data/DataMdl.h"
#include "data/Errors.h"
#include "tool/Commands.h"
#include "tool/DocumentJson.h"
#include "tool/Documents.h"
#include "tool/Password.h"
#include "tool/WriteLock.h"

#include <charconv>
#include <ctime>
#include <ostream>

namespace tamisko::tool {
namespace {

// "2024-03-12T10:15:00Z"
std::string utcTime(int64_t when)
{
    const auto seconds = static_cast<std::time_t>(when);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

int stepCount(const Arguments& arguments)
{
    if (!arguments.steps)
        return 1;
    int count = 0;
    const std::string& text = *arguments.steps;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 1)
        throw UsageError("το --steps θέλει ακέραιο αριθμό βημάτων από 1 και πάνω, όχι " + text);
    return count;
}

// Takes `count` steps back or forward and saves the book, the version it replaces kept
// as a backup. Taking fewer steps than asked, because the history has no more, is not
// an error; taking none is.
int replay(const Arguments& arguments, std::ostream& out, bool undo)
{
    const std::string& book = arguments.files[0];
    const int count = stepCount(arguments);
    const std::string password = documentPassword(arguments);
    const WriteLock lock = lockForWriting(book, arguments);
    DataMod data;
    openDocument(book, password, data);
    Json done = Json::array();
    // What a step could not do: a password of an earlier session is not in the history.
    Json notes = Json::array();
    for (int i = 0; i < count; ++i) {
        const auto replayed = undo ? data.Undo() : data.Redo();
        if (!replayed)
            break;
        done.push_back(replayed->description);
        if (!replayed->note.empty())
            notes.push_back(replayed->description + ": " + replayed->note);
    }
    if (done.empty())
        throw Error(book + (undo ? ": το ιστορικό δεν έχει βήμα για αναίρεση"
                                 : ": το ιστορικό δεν έχει αναιρεμένο βήμα για επανάληψη"));
    const std::optional<std::string> backup = writeWithBackup(book, [&] {
        data.SaveDocument(book);
        return data.fileFingerprint();
    });
    if (arguments.json) {
        Json result{{undo ? "undone" : "redone", done},
                    {"backup", backup ? Json(*backup) : Json(nullptr)}};
        if (!notes.empty())
            result["notes"] = notes;
        out << formatJson(result) << '\n';
    } else {
        for (const auto& description : done)
            out << description.get<std::string>() << '\n';
        for (const auto& note : notes)
            out << note.get<std::string>() << '\n';
    }
    return 0;
}

} // namespace

int runHistory(const Arguments& arguments, std::ostream& out)
{
    DataMod data;
    openDocument(arguments.files[0], documentPassword(arguments), data);
    const ChangeHistory& history = data.History;
    Json steps = Json::array();
    for (size_t i = 0; i < history.steps().size(); ++i) {
        const HistoryStep& step = history.steps()[i];
        steps.push_back(Json{{"when", utcTime(step.when)},
                             {"description", step.description},
                             {"undone", i >= history.position()}});
    }
    if (arguments.json) {
        out << formatJson(steps) << '\n';
        return 0;
    }
    for (const Json& step : steps) {
        out << step["when"].get<std::string>() << '\t' << step["description"].get<std::string>()
            << (step["undone"].get<bool>() ? "\t(undone)" : "") << '\n';
    }
    return 0;
}

int runUndo(const Arguments& arguments, std::ostream& out)
{
    return replay(arguments, out, true);
}

int runRedo(const Arguments& arguments, std::ostream& out)
{
    return replay(arguments, out, false);
}

} // namespace tamisko::tool
