#pragma once

#include "data/DocumentFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tamisko {

class RecordView;

// A movement as its data fields hold it. Steps name movements by these values, never by
// record numbers or places in a grid, so that they stay right after sorting, filtering,
// saving and opening again; equal movements are told apart by how many there are.
struct MovementValues final
{
    double date = 0;
    int32_t catNum = 0;
    std::optional<double> receipt; // null amounts stay null
    std::optional<double> payment;
    std::optional<std::string> description; // cp1253

    friend bool operator==(const MovementValues&, const MovementValues&) = default;
};

// Where the data fields of a movement record are.
struct MovementFieldIndices final
{
    int date = 0;
    int catNum = 1;
    int receipt = 3;
    int payment = 4;
    int description = 5;
};

MovementValues movementValuesOf(const RecordView& record, const MovementFieldIndices& fields);

// The bytes that name a movement: equal exactly when the values are (a null amount is not
// a zero one). `out` is replaced.
void movementKey(std::string& out, const MovementValues& movement);
void movementKey(std::string& out, const RecordView& record, const MovementFieldIndices& fields);

// The changes a step is made of. Each one has an inverse (inverse() below), and a step is
// undone by applying the inverses of its changes in the opposite order.
namespace change {

struct MovementsAdded final
{
    std::vector<MovementValues> movements;
    friend bool operator==(const MovementsAdded&, const MovementsAdded&) = default;
};
struct MovementsRemoved final
{
    std::vector<MovementValues> movements;
    friend bool operator==(const MovementsRemoved&, const MovementsRemoved&) = default;
};
// One movement edited in place.
struct MovementChanged final
{
    MovementValues before;
    MovementValues after;
    friend bool operator==(const MovementChanged&, const MovementChanged&) = default;
};
// Movements that went from one category to another; their values as they were in `from`.
struct MovementsMoved final
{
    int32_t from = 0;
    int32_t to = 0;
    std::vector<MovementValues> movements;
    friend bool operator==(const MovementsMoved&, const MovementsMoved&) = default;
};
struct CategoryAdded final
{
    int32_t catNum = 0;
    std::string name; // cp1253
    friend bool operator==(const CategoryAdded&, const CategoryAdded&) = default;
};
struct CategoryRemoved final
{
    int32_t catNum = 0;
    std::string name;
    friend bool operator==(const CategoryRemoved&, const CategoryRemoved&) = default;
};
// The movements of the category take the new name with it.
struct CategoryRenamed final
{
    int32_t catNum = 0;
    std::string before;
    std::string after;
    friend bool operator==(const CategoryRenamed&, const CategoryRenamed&) = default;
};
// A named part of the book beyond its two tables (schedules, budgets), as whole bytes;
// nothing means the book had no such part.
struct PartChanged final
{
    std::string name;
    std::optional<std::vector<uint8_t>> before;
    std::optional<std::vector<uint8_t>> after;
    friend bool operator==(const PartChanged&, const PartChanged&) = default;
};

// The book's protection went from one form to another: a password set, changed or
// removed. Only the forms are kept, never a password or a key: the history is saved in
// the book, and a book without a password must not carry one from its past. The
// protections themselves are held in memory for the session that made or replayed the
// step (DataMod).
struct ProtectionChanged final
{
    ProtectionForm before = ProtectionForm::Plain;
    ProtectionForm after = ProtectionForm::Plain;
    friend bool operator==(const ProtectionChanged&, const ProtectionChanged&) = default;
};

} // namespace change

using Change =
    std::variant<change::MovementsAdded, change::MovementsRemoved, change::MovementChanged,
                 change::MovementsMoved, change::CategoryAdded, change::CategoryRemoved,
                 change::CategoryRenamed, change::PartChanged, change::ProtectionChanged>;

Change inverse(const Change& change);

// The changes in the history's own encoding, and back; anything malformed is an Error.
std::vector<uint8_t> encodeChanges(const std::vector<Change>& changes);
std::vector<Change> decodeChanges(std::span<const uint8_t> bytes);

// Writes a step's changes one after the other, as encodeChanges writes them, for steps of
// many movements: the movements of a change can be handed over one at a time, straight
// from their records, so that their values are never copied on the way (a large import, a
// merge of a category of many movements).
class ChangeWriter final
{
public:
    // `reserve`: bytes to make room for at once.
    explicit ChangeWriter(size_t reserve = 0);

    void add(const Change& change);
    // Starts a change of movements (MovementsAdded, MovementsRemoved or MovementsMoved):
    // the movements it holds are written at once, then those handed over one at a time,
    // until the next change or finish.
    void beginMovements(const Change& change);
    void addMovement(const MovementValues& movement);
    void addMovement(const RecordView& record, const MovementFieldIndices& fields);
    // The bytes of the changes written; the writer is done with.
    std::vector<uint8_t> finish();

private:
    void endMovements();

    std::vector<uint8_t> bytes_;
    size_t used_ = 0; // the bytes written; bytes_ runs ahead of them
    uint32_t written_ = 0;
    size_t countAt_ = 0; // where the count of the open change of movements goes; 0: none
    uint32_t movements_ = 0;
};

// A step's changes in their encoding. The steps of a history read from a book share the
// bytes the book brought, each its own range of them, so that opening a book copies none
// of them; a step recorded now has bytes of its own. Read-only either way.
class StepChanges final
{
public:
    StepChanges() = default;
    // Takes the bytes over without a copy.
    StepChanges(std::vector<uint8_t> bytes); // NOLINT(google-explicit-constructor)
    StepChanges(std::shared_ptr<const std::vector<uint8_t>> shared, size_t offset, size_t size);

    const uint8_t* data() const { return buffer_ ? buffer_->data() + offset_ : nullptr; }
    size_t size() const { return size_; }
    std::span<const uint8_t> bytes() const { return {data(), size_}; }
    operator std::span<const uint8_t>() const { return bytes(); } // NOLINT

    friend bool operator==(const StepChanges& a, const StepChanges& b)
    {
        return std::equal(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
    }

private:
    std::shared_ptr<const std::vector<uint8_t>> buffer_;
    size_t offset_ = 0;
    size_t size_ = 0;
};

// One step: when it was made, what it is called and what it changed.
struct HistoryStep final
{
    int64_t when = 0;        // seconds since 1970-01-01 UTC
    std::string description; // UTF-8
    StepChanges changes;     // encodeChanges
    uint64_t serial = 0;     // given by the history, for this run only

    // What the step takes in the history's limit.
    size_t size() const { return description.size() + changes.size() + 16; }
};

// The steps of a book, oldest first, with the place between the steps that are done and
// those that were undone and could be redone.
class ChangeHistory final
{
public:
    static constexpr size_t kMaxSteps = 1000;
    static constexpr size_t kMaxBytes = 10 * 1024 * 1024;

    // A new step after the done ones: the undone steps go, and the oldest steps too when
    // there are more than kMaxSteps or they take more than kMaxBytes. The newest step is
    // kept whatever its size, so that the change just made can always be undone.
    void record(HistoryStep step);

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    // The step an undo takes back, the one a redo makes again.
    const HistoryStep& undoStep() const;
    const HistoryStep& redoStep() const;
    // The place moves once the step was applied.
    void stepBack();
    void stepForward();

    const std::deque<HistoryStep>& steps() const { return steps_; }
    // How many steps are done: the steps before this place are done, the others undone.
    size_t position() const { return position_; }
    size_t bytes() const { return bytes_; }
    bool empty() const { return steps_.empty(); }
    void clear();

    // The history as the book keeps it; the serial numbers are given afresh on reading.
    std::vector<uint8_t> encode() const;
    // The steps keep ranges of the bytes given, not copies of them.
    static ChangeHistory decode(std::shared_ptr<const std::vector<uint8_t>> bytes);
    static ChangeHistory decode(const std::vector<uint8_t>& bytes);

private:
    void trim();

    std::deque<HistoryStep> steps_;
    size_t position_ = 0;
    size_t bytes_ = 0;
    uint64_t nextSerial_ = 1;
};

// Greek descriptions of steps (UTF-8); names and texts given as cp1253.
namespace describe {
// "12/3/2024 ΔΕΗ 45,20": the date, the category and the amount that is not zero.
std::string movement(const MovementValues& movement, std::string_view categoryName);
std::string newMovement(const MovementValues& movement, std::string_view categoryName);
std::string changedMovement(const MovementValues& movement, std::string_view categoryName);
std::string deletedMovement(const MovementValues& movement, std::string_view categoryName);
std::string newCategory(std::string_view name);
std::string deletedCategory(std::string_view name);
std::string renamedCategory(std::string_view before, std::string_view after);
std::string mergedCategory(std::string_view source, std::string_view target);
// "Εισαγωγή 312 κινήσεων από statement.csv"; the source is UTF-8, may be empty.
std::string import(size_t movements, std::string_view source);
// A schedule by its name: "Νέα προγραμματισμένη κίνηση «ενοίκιο»", "Αλλαγή ...",
// "Διαγραφή ..."; occurrences skipped or moved to another day, by their number.
std::string newSchedule(std::string_view name);
std::string changedSchedule(std::string_view name);
std::string deletedSchedule(std::string_view name);
std::string skippedOccurrences(size_t count);
std::string movedOccurrences(size_t count);
// A budget line by its category: "Νέα γραμμή προϋπολογισμού «ΔΕΗ»", "Αλλαγή ...",
// "Διαγραφή ...".
std::string newBudgetLine(std::string_view categoryName);
std::string changedBudgetLine(std::string_view categoryName);
std::string deletedBudgetLine(std::string_view categoryName);
// "Ορισμός κωδικού", "Αλλαγή κωδικού", "Αφαίρεση κωδικού", or "Αλλαγή μορφής
// προστασίας" when the password stayed and only its form changed.
std::string protection(ProtectionForm before, ProtectionForm after, bool passwordChanged);
} // namespace describe

} // namespace tamisko
