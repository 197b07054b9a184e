#pragma once

#include "data/BookExtension.h"
#include "data/Budgets.h"
#include "data/ChangeHistory.h"
#include "data/DocumentFile.h"
#include "data/FileCipher.h"
#include "data/FileFingerprint.h"
#include "data/MemTable.h"
#include "data/Schedules.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamisko {

class ByteStream;

// How the data module reaches the main window: the two window messages.
class DocumentNotifier
{
public:
    virtual ~DocumentNotifier() = default;
    // MSG_DATA_MODIFIED (1285): handled before the call returns.
    virtual void sendDataModified() = 0;
    // MSG_BALANCE_CHANGED (1280): queued, handled later by the event loop.
    virtual void postBalanceChanged() = 0;
};

inline constexpr int MSG_BALANCE_CHANGED = 1280;
inline constexpr int MSG_DATA_MODIFIED = 1285;

// The 28 categories of every new document (cp1253 bytes; note the Latin 'o' of "δάνειo").
const std::vector<std::string>& DefaultCategories();

// The fields of the two tables; texts, display labels included, are cp1253 bytes.
// DefineCatTable opens the category table with AutoSort on "Category".
void DefineCatTable(MemTable& table);
// The movements' lookup field Category is looked up in the given category table.
void DefineLogTable(MemTable& table, MemTable& categories);

// The document payload: the category block, the movement block and, when the book holds
// more than its two tables, the extension section.
const std::vector<std::string>& CatFieldNames(); // CatNum, Category
const std::vector<std::string>& LogFieldNames(); // Date, CatNum, Eispraxi, Pliromi, Perigrafi
void WriteDocumentPayload(ByteStream& stream, MemTable& categories, MemTable& movements,
                          const BookExtension& extension = {});
// Reads a whole payload from its start into the tables and returns its extension; bytes
// after the movement block that are not one intact extension section are an Error like
// every other flaw of the record stream.
BookExtension ReadDocumentPayload(ByteStream& stream, MemTable& categories, MemTable& movements);

// The part of the extension section that keeps the history of changes.
inline constexpr const char* kHistoryPart = "history";

// Adds a step to the history a book's extension section keeps, where the data module
// records one: after the done steps, the undone ones dropped, within the limits. A history
// this program cannot read gives way to one of this step alone, as it does in a book opened
// and changed. For changes made to a book without opening it (tamisko-tool).
void AddHistoryStep(BookExtension& extension, HistoryStep step);

// The one place where a cash book lives in memory.
class DataMod final
{
public:
    DataMod();
    ~DataMod();
    DataMod(const DataMod&) = delete;
    DataMod& operator=(const DataMod&) = delete;

    MemTable CatTable{"CatTable"};
    MemTable LogTable{"LogTable"};
    DataSource CatSource{&CatTable};
    DataSource LogSource{&LogTable};
    FileCipher Cipher;

    long double Balance = 0;
    double FirstDate = 0;
    double LastDate = 0;
    // UTF-8, any characters in the modern form, those of cp1253 in the old one; empty: saved
    // unprotected.
    std::string DocumentPassword;
    // The schedules of the book, in its order.
    std::vector<Schedule> Schedules;
    // The budget lines of the book, in its order.
    std::vector<BudgetLine> Budgets;
    // The book's extension section as read: parts of later versions travel unchanged.
    BookExtension Extension;

    // The extension section a save writes now: Extension with the known parts refreshed.
    BookExtension CurrentExtension() const;
    // The steps that Undo takes back and Redo makes again. Every single post or delete
    // of a movement or a category is recorded as it happens; bulk work records its own
    // step (RecordStep).
    ChangeHistory History;

    // The form the next save writes: Plain without a password, else the form chosen with
    // the password or found in the file.
    ProtectionForm protectionForm() const;
    // Sets the password and the form of a protected book. The modern form derives its key
    // here, under a new salt, so that saves, backups and recovery copies cost no more than
    // unprotected ones. A password the old form cannot use is refused for it
    // (LegacyPasswordError), nothing changed.
    void setPassword(std::string password, ProtectionForm form);
    // Sets, changes or removes the password as the user does: the same as setPassword, and
    // a step of the history. The step keeps only the forms before and after; the
    // protections themselves stay in memory, for this session's undo and redo alone.
    // Nothing when neither the password nor the form changes.
    void ChangePassword(std::string password, ProtectionForm form);
    // The key of the modern form for DocumentPassword (derived now, under a new salt, when
    // the password changed without setPassword); null for the other forms.
    std::shared_ptr<const BookKey> documentKey();

    void setNotifier(DocumentNotifier* notifier);
    // The password prompt of GetOpenPassword: fills the password (UTF-8), returns
    // false when the user cancelled, which ends the open with SilentAbort. Without a
    // prompt the empty password is used.
    void setPasswordPrompt(std::function<bool(std::string& password)> prompt);

    // An empty cash book with the default categories and no password, numbered on from
    // the largest category number ever posted. Built aside: on a failure (no numbers
    // left) the open document stays exactly as it was and the Error goes on.
    void NewDocument();
    // Reads the whole document into fresh tables and takes it over only when it read
    // cleanly; on any failure the open document, its password and its summary stay
    // exactly as they were and the Error goes on to the caller.
    void OpenDocument(const std::string& fileName);
    // Writes both tables, encrypted when DocumentPassword is set; the previous file
    // survives any failure.
    void SaveDocument(const std::string& fileName);
    // What the file was as the last successful OpenDocument read it or SaveDocument wrote
    // it: taken from those very bytes, so that a later change by someone else shows.
    const FileFingerprint& fileFingerprint() const { return fileFingerprint_; }
    // Balance, FirstDate and LastDate from the whole movement table; nothing while
    // LogSource is disabled.
    void RecomputeSummary();
    void GetOpenPassword(std::string& password);
    // Bulk work on the tables (an import, taking one back, a category renamed): the views
    // suspended and the handlers of each post and delete quiet meanwhile; afterwards the
    // document is marked modified once, when the work returns, and the summary recomputed
    // once, unless the work leaves every movement's date and amounts as they were.
    enum class Amounts
    {
        Change,
        Stay,
    };
    void BulkChange(const std::function<void()>& work, Amounts amounts = Amounts::Change);

    // The schedules or their state changed: the document is modified, and the change is a
    // step of the history under that description (a generic one when none is given).
    void SchedulesChanged(std::string description = {});
    // The budget lines changed: the document is modified, and the change is a step.
    void BudgetsChanged(std::string description = {});

    void CatTableAfterPost(MemTable& dataSet);
    void LogTableAfterPost(MemTable& dataSet);

    // A step of changes already made to the book, as bulk work records it.
    void RecordStep(std::string description, std::vector<Change> changes);
    // The same with the changes already encoded (encodeChangesAddingMovements).
    void RecordEncodedStep(std::string description, std::vector<uint8_t> encodedChanges);
    // What an undo or redo did: the step's description and the movement it restored or
    // changed, where there is one, for the views to show.
    struct Replayed
    {
        std::string description; // UTF-8
        std::optional<MovementValues> movement;
        // What the step could not do, for the user to read (UTF-8); empty when it did all.
        std::string note;
    };
    // Takes the last done step back, or makes the next undone one again, through the
    // tables' own posts and deletes as one bulk change: the document is marked modified
    // and the summary recomputed. Nothing when there is no such step. When the book does
    // not hold what the step names, nothing changes and the Error goes on.
    std::optional<Replayed> Undo();
    std::optional<Replayed> Redo();
    // The values of the movement table's current record.
    MovementValues CurrentMovementValues() const;
    // Moves the movement table's cursor to a movement of these values; false when there
    // is none the filter lets through.
    bool LocateMovement(const MovementValues& movement);
    // Moves the movements of the source category to the target and deletes the source:
    // one step.
    void MergeCategory(int32_t source, int32_t target);
    // The named parts of the book's extension section (schedules, budgets) as a save
    // would write them; nothing when the book has no such part. ChangePart sets one and
    // records the step.
    std::optional<std::vector<uint8_t>> Part(std::string_view name) const;
    void ChangePart(std::string_view name, std::optional<std::vector<uint8_t>> bytes,
                    std::string description);
    // Empties the history; the document is modified, since the history is saved with it.
    void ClearHistory();
    // Told after every change of the history: a step recorded, undone, redone or cleared.
    void addHistoryObserver(std::function<void()> observer);
    // The time steps are stamped with, in seconds since 1970 (the system clock by default).
    void setClock(std::function<int64_t()> clock);

private:
    // A protection of the book as this session knows it; never written anywhere.
    struct HeldProtection
    {
        std::string password; // UTF-8, as DocumentPassword
        ProtectionForm form = ProtectionForm::Plain;
        std::shared_ptr<const BookKey> key;
        ~HeldProtection() { sodium::wipe(password); }
    };
    // The protections on either side of a password step, where this session has seen them.
    struct StepProtections
    {
        std::optional<HeldProtection> before;
        std::optional<HeldProtection> after;
    };
    // The step being replayed and which way.
    struct Replaying
    {
        uint64_t serial = 0;
        bool undo = false;
    };

    void recordMovementChange(const RecordView* before, const RecordView* after);
    void recordCategoryChange(const RecordView* before, const RecordView* after);
    Replayed replay(const HistoryStep& step, bool undo);
    void apply(const Change& change, Replaying step, Replayed& replayed);
    void applyProtection(const change::ProtectionChanged& change, Replaying step,
                         Replayed& replayed);
    HeldProtection currentProtection() const;
    // The held protections of steps the history no longer has are let go.
    void releaseProtections();
    void historyChanged();
    // The history the book brought, from Extension; the schedules as it brought them.
    void loadHistory();
    std::optional<std::vector<uint8_t>> schedulesPart() const;
    std::optional<std::vector<uint8_t>> budgetsPart() const;
    void setPart(std::string_view name, const std::optional<std::vector<uint8_t>>& bytes);

    DocumentNotifier* notifier_ = nullptr;
    FileFingerprint fileFingerprint_;
    bool bulkChange_ = false;
    // A book protected from now on is protected in the modern form unless asked otherwise.
    ProtectionForm passwordForm_ = ProtectionForm::Modern;
    std::shared_ptr<const BookKey> key_; // locked in memory, wiped when the book goes
    // By the serial number of the step, for this session only.
    std::map<uint64_t, StepProtections> heldProtections_;
    std::function<bool(std::string&)> passwordPrompt_;
    std::vector<std::function<void()>> historyObservers_;
    std::function<int64_t()> clock_;
    // The schedules as the last step left them: the "before" of the next change.
    std::optional<std::vector<uint8_t>> recordedSchedules_;
    std::optional<std::vector<uint8_t>> recordedBudgets_;
    // A history part this program could not read stays in Extension untouched until the
    // book records a history of its own.
    bool historyUnreadable_ = false;
};

} // namespace tamisko
