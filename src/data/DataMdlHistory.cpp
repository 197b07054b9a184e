// The data module's history of changes: single posts and deletes recorded as they happen,
// and steps undone and redone through the tables' own posts and deletes.

#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/Errors.h"
#include "data/Overloaded.h"
#include "data/RecordAppender.h"
#include "data/TableUtils.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <unordered_set>

namespace tamisko {
namespace {

MovementFieldIndices movementFields(const MemTable& movements)
{
    return {movements.fieldByName("Date").index(), movements.fieldByName("CatNum").index(),
            movements.fieldByName("Eispraxi").index(), movements.fieldByName("Pliromi").index(),
            movements.fieldByName("Perigrafi").index()};
}

std::string textOf(const RecordView& record, int field)
{
    return record.isNull(field) ? std::string() : std::string(record.stringAt(field));
}

// The filter off for the length of a replay: a step's movements are found wherever they
// are, whatever the views show.
class FilterOff final
{
public:
    explicit FilterOff(MemTable& table) : table_(table), was_(table.filtered())
    {
        table_.setFiltered(false);
    }
    ~FilterOff() { table_.setFiltered(was_); }
    FilterOff(const FilterOff&) = delete;
    FilterOff& operator=(const FilterOff&) = delete;

private:
    MemTable& table_;
    bool was_;
};

// Said when the book does not hold what a step names: a book changed by a program that
// keeps no history, or a history from another book.
[[noreturn]] void notInBook()
{
    static const std::string message = cp1253::fromUtf8OrThrow(
        "Το βιβλίο δεν έχει πια ό,τι άλλαξε αυτό το βήμα· το βήμα δεν εφαρμόστηκε.");
    throw Error(message);
}

struct FoundMovement
{
    int row;
    int32_t bookmark;
};

// The records of movements of the given values, one per value: the records of equal
// movements are taken in turn. Not all found is an Error.
std::vector<FoundMovement> findMovements(const MemTable& movements,
                                         const std::vector<MovementValues>& wanted)
{
    std::vector<FoundMovement> rows;
    if (wanted.empty())
        return rows;
    // The wanted movements by the hash of their keys, equal keys counted together; a
    // record is compared byte for byte only when its hash is there.
    struct Wanted
    {
        std::string key;
        size_t count;
    };
    std::vector<Wanted> keys;
    std::unordered_multimap<uint64_t, size_t> byHash;
    std::unordered_set<int64_t> days;
    byHash.reserve(wanted.size());
    std::string key;
    const auto findKey = [&](uint64_t hash) -> Wanted* {
        const auto [begin, end] = byHash.equal_range(hash);
        for (auto at = begin; at != end; ++at) {
            if (keys[at->second].key == key)
                return &keys[at->second];
        }
        return nullptr;
    };
    for (const MovementValues& movement : wanted) {
        movementKey(key, movement);
        const uint64_t hash = std::hash<std::string>{}(key);
        if (Wanted* same = findKey(hash)) {
            ++same->count;
        } else {
            byHash.emplace(hash, keys.size());
            keys.push_back({key, 1});
        }
        days.insert(static_cast<int64_t>(movement.date));
    }
    const MovementFieldIndices fields = movementFields(movements);
    size_t found = 0;
    rows.reserve(wanted.size());
    movements.forEachStoredRecord([&](int row, const RecordView& record) {
        if (found == wanted.size() || record.isNull(fields.date) ||
            !days.contains(static_cast<int64_t>(record.doubleAt(fields.date))))
            return;
        movementKey(key, record, fields);
        Wanted* match = findKey(std::hash<std::string>{}(key));
        if (!match || match->count == 0)
            return;
        --match->count;
        ++found;
        rows.push_back({row, record.bookmark()});
    });
    if (found != wanted.size())
        notInBook();
    return rows;
}

Variant amountValue(const std::optional<double>& amount)
{
    return amount ? Variant::fromDouble(*amount) : Variant::null();
}

void writeMovement(MemTable& movements, const MovementValues& movement)
{
    movements.fieldByName("Date").setValue(Variant::fromDate(movement.date));
    movements.fieldByName("CatNum").setValue(Variant::fromInt(movement.catNum));
    movements.fieldByName("Eispraxi").setValue(amountValue(movement.receipt));
    movements.fieldByName("Pliromi").setValue(amountValue(movement.payment));
    movements.fieldByName("Perigrafi")
        .setValue(movement.description ? Variant::fromString(*movement.description)
                                       : Variant::null());
}

bool locateCategory(MemTable& categories, int32_t catNum)
{
    return categories.locate("CatNum", {Variant::fromInt(catNum)});
}

void addMovements(MemTable& movements, const std::vector<MovementValues>& added)
{
    const MovementFieldIndices fields = movementFields(movements);
    std::vector<int32_t> bookmarks;
    bookmarks.reserve(added.size());
    try {
        RecordAppender appender(movements, {fields.date, fields.catNum, fields.receipt,
                                            fields.payment, fields.description});
        appender.reserve(added.size());
        const auto amount = [](const std::optional<double>& value) {
            return value ? StoredValue::ofNumber(*value) : StoredValue::null();
        };
        for (const MovementValues& movement : added) {
            const StoredValue values[] = {
                StoredValue::ofNumber(movement.date),
                StoredValue::ofInteger(movement.catNum),
                amount(movement.receipt),
                amount(movement.payment),
                movement.description ? StoredValue::ofText(*movement.description)
                                     : StoredValue::null(),
            };
            appender.append(values);
            bookmarks.push_back(movements.bookmark());
        }
    } catch (...) {
        std::sort(bookmarks.begin(), bookmarks.end());
        movements.deleteRecords([&](const RecordView& record) {
            return std::binary_search(bookmarks.begin(), bookmarks.end(), record.bookmark());
        });
        throw;
    }
}

void removeMovements(MemTable& movements, const std::vector<MovementValues>& removed)
{
    std::vector<int32_t> bookmarks;
    for (const FoundMovement& found : findMovements(movements, removed))
        bookmarks.push_back(found.bookmark);
    std::sort(bookmarks.begin(), bookmarks.end());
    movements.deleteRecords([&](const RecordView& record) {
        return std::binary_search(bookmarks.begin(), bookmarks.end(), record.bookmark());
    });
}

} // namespace

void AddHistoryStep(BookExtension& extension, HistoryStep step)
{
    ChangeHistory history;
    if (const std::vector<uint8_t>* bytes = extension.find(kHistoryPart)) {
        try {
            history = ChangeHistory::decode(*bytes);
        } catch (const Error&) {
            // Unreadable: replaced, as DataMod replaces it once the book changes.
        }
    }
    history.record(std::move(step));
    extension.set(kHistoryPart, history.encode());
}

void DataMod::recordMovementChange(const RecordView* before, const RecordView* after)
{
    if (bulkChange_)
        return;
    const MovementFieldIndices fields = movementFields(LogTable);
    const int category = LogTable.fieldByName("Category").index();
    if (before && after) {
        MovementValues was = movementValuesOf(*before, fields);
        MovementValues now = movementValuesOf(*after, fields);
        if (was == now)
            return;
        RecordStep(describe::changedMovement(now, textOf(*after, category)),
                   {change::MovementChanged{std::move(was), std::move(now)}});
    } else if (after) {
        MovementValues added = movementValuesOf(*after, fields);
        std::string description = describe::newMovement(added, textOf(*after, category));
        RecordStep(std::move(description), {change::MovementsAdded{{std::move(added)}}});
    } else if (before) {
        MovementValues removed = movementValuesOf(*before, fields);
        std::string description = describe::deletedMovement(removed, textOf(*before, category));
        RecordStep(std::move(description), {change::MovementsRemoved{{std::move(removed)}}});
    }
}

void DataMod::recordCategoryChange(const RecordView* before, const RecordView* after)
{
    if (bulkChange_)
        return;
    const int number = CatTable.fieldByName("CatNum").index();
    const int name = CatTable.fieldByName("Category").index();
    const auto catNumOf = [&](const RecordView& record) {
        return static_cast<int32_t>(record.isNull(number) ? 0 : record.intAt(number));
    };
    if (before && after) {
        std::string was = textOf(*before, name);
        std::string now = textOf(*after, name);
        if (was == now)
            return;
        std::string description = describe::renamedCategory(was, now);
        RecordStep(std::move(description),
                   {change::CategoryRenamed{catNumOf(*after), std::move(was), std::move(now)}});
    } else if (after) {
        std::string added = textOf(*after, name);
        std::string description = describe::newCategory(added);
        RecordStep(std::move(description),
                   {change::CategoryAdded{catNumOf(*after), std::move(added)}});
    } else if (before) {
        std::string removed = textOf(*before, name);
        std::string description = describe::deletedCategory(removed);
        RecordStep(std::move(description),
                   {change::CategoryRemoved{catNumOf(*before), std::move(removed)}});
    }
}

void DataMod::RecordStep(std::string description, std::vector<Change> changes)
{
    RecordEncodedStep(std::move(description), encodeChanges(changes));
}

void DataMod::RecordEncodedStep(std::string description, std::vector<uint8_t> encodedChanges)
{
    // The next change of the schedules or budgets starts from what this step leaves.
    recordedSchedules_ = schedulesPart();
    recordedBudgets_ = budgetsPart();
    const int64_t now = clock_ ? clock_()
                               : std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
    History.record({now, std::move(description), std::move(encodedChanges)});
    historyChanged();
}

std::optional<DataMod::Replayed> DataMod::Undo()
{
    if (!History.canUndo())
        return std::nullopt;
    Replayed replayed = replay(History.undoStep(), true);
    History.stepBack();
    historyChanged();
    return replayed;
}

std::optional<DataMod::Replayed> DataMod::Redo()
{
    if (!History.canRedo())
        return std::nullopt;
    Replayed replayed = replay(History.redoStep(), false);
    History.stepForward();
    historyChanged();
    return replayed;
}

// A step is undone by the inverses of its changes in the opposite order. All or nothing:
// when a change cannot be applied, those applied before it are taken back, and the Error
// goes on.
DataMod::Replayed DataMod::replay(const HistoryStep& step, bool undo)
{
    std::vector<Change> changes = decodeChanges(step.changes);
    if (undo) {
        std::reverse(changes.begin(), changes.end());
        for (Change& change : changes)
            change = inverse(change);
    }
    Replayed replayed{step.description, std::nullopt, {}};
    BulkChange([&] {
        const FilterOff unfiltered(LogTable);
        size_t applied = 0;
        try {
            for (; applied < changes.size(); ++applied)
                apply(changes[applied], {step.serial, undo}, replayed);
        } catch (...) {
            Replayed ignored;
            while (applied > 0) {
                --applied;
                try {
                    apply(inverse(changes[applied]), {step.serial, !undo}, ignored);
                } catch (...) {
                    // Taking back what was just done only fails where the book is
                    // already beyond repair; the first failure is the one to report.
                }
            }
            throw;
        }
    });
    std::optional<MovementValues>& shown = replayed.movement;
    for (const Change& change : changes) {
        std::visit(Overloaded{
                       [&](const change::MovementsAdded& c) {
                           if (!c.movements.empty())
                               shown = c.movements.front();
                       },
                       [&](const change::MovementChanged& c) { shown = c.after; },
                       [&](const change::MovementsMoved& c) {
                           if (!c.movements.empty()) {
                               shown = c.movements.front();
                               shown->catNum = c.to;
                           }
                       },
                       [](const auto&) {},
                   },
                   change);
    }
    if (shown)
        LocateMovement(*shown);
    return replayed;
}

void DataMod::apply(const Change& item, Replaying step, Replayed& replayed)
{
    std::visit(
        Overloaded{
            [&](const change::MovementsAdded& c) { addMovements(LogTable, c.movements); },
            [&](const change::MovementsRemoved& c) { removeMovements(LogTable, c.movements); },
            [&](const change::MovementChanged& c) {
                const int row = findMovements(LogTable, {c.before}).front().row;
                LogTable.setRecNo(row + 1);
                LogTable.edit();
                try {
                    writeMovement(LogTable, c.after);
                    LogTable.post();
                } catch (...) {
                    LogTable.cancel();
                    throw;
                }
            },
            [&](const change::MovementsMoved& c) {
                std::vector<MovementValues> wanted = c.movements;
                for (MovementValues& movement : wanted)
                    movement.catNum = c.from;
                Field& catNum = LogTable.fieldByName("CatNum");
                for (const FoundMovement& found : findMovements(LogTable, wanted)) {
                    LogTable.setRecNo(found.row + 1);
                    LogTable.edit();
                    catNum.setValue(Variant::fromInt(c.to));
                    LogTable.post();
                }
            },
            [&](const change::CategoryAdded& c) {
                if (!CatTable.lookup("CatNum", {Variant::fromInt(c.catNum)}, "CatNum")
                         .isNullOrEmpty())
                    notInBook();
                CatTable.append();
                try {
                    CatTable.fieldByName("CatNum").setValue(Variant::fromInt(c.catNum));
                    CatTable.fieldByName("Category").setValue(Variant::fromString(c.name));
                    CatTable.post();
                } catch (...) {
                    CatTable.cancel();
                    throw;
                }
            },
            [&](const change::CategoryRemoved& c) {
                if (!locateCategory(CatTable, c.catNum) ||
                    CatTable.fieldByName("Category").asString() != c.name)
                    notInBook();
                const int catNum = LogTable.fieldByName("CatNum").index();
                bool used = false;
                LogTable.forEachStoredRecord([&](int, const RecordView& record) {
                    used = used || (!record.isNull(catNum) && record.intAt(catNum) == c.catNum);
                });
                if (used)
                    notInBook();
                CatTable.deleteRecord();
            },
            [&](const change::CategoryRenamed& c) {
                if (!locateCategory(CatTable, c.catNum) ||
                    CatTable.fieldByName("Category").asString() != c.before)
                    notInBook();
                CatTable.edit();
                CatTable.fieldByName("Category").setValue(Variant::fromString(c.after));
                CatTable.post();
                ReplaceFieldValues(LogTable, "Category", Variant::fromString(c.before),
                                   Variant::fromString(c.after));
            },
            [&](const change::PartChanged& c) {
                if (Part(c.name) != c.before)
                    notInBook();
                setPart(c.name, c.after);
            },
            [&](const change::ProtectionChanged& c) { applyProtection(c, step, replayed); },
        },
        item);
}

// The protection a password step goes to is the one this session held on that side of
// the step. No password is needed to go to no protection; a password this session never
// saw (a step of an earlier session, whose passwords the history does not keep) cannot
// be put back, and the book keeps the protection it has, which the note tells. What was
// held there is then no password either, when the book had none as it left that side.
void DataMod::applyProtection(const change::ProtectionChanged& c, Replaying step,
                              Replayed& replayed)
{
    StepProtections& held = heldProtections_[step.serial];
    const std::optional<HeldProtection>& target = step.undo ? held.before : held.after;
    std::optional<HeldProtection>& left = step.undo ? held.after : held.before;
    HeldProtection now = currentProtection();
    if (c.after == ProtectionForm::Plain) {
        setPassword({}, ProtectionForm::Plain);
    } else if (target && target->form != ProtectionForm::Plain) {
        DocumentPassword = target->password;
        if (target->form != ProtectionForm::Plain)
            passwordForm_ = target->form;
        key_ = target->key;
    } else {
        replayed.note = now.form == ProtectionForm::Plain
                            ? "Οι κωδικοί δεν φυλάσσονται στο ιστορικό· το βιβλίο μένει χωρίς "
                              "κωδικό. Ορίστε τον από το «Κωδικός»."
                            : "Οι κωδικοί δεν φυλάσσονται στο ιστορικό· το βιβλίο κρατά τον "
                              "κωδικό που έχει τώρα.";
    }
    // The way back goes to the protection the book has just left.
    left = std::move(now);
}

DataMod::HeldProtection DataMod::currentProtection() const
{
    return {DocumentPassword, protectionForm(), key_};
}

void DataMod::ChangePassword(std::string password, ProtectionForm form)
{
    const ProtectionForm before = protectionForm();
    const ProtectionForm after = password.empty()                ? ProtectionForm::Plain
                                 : form == ProtectionForm::Plain ? passwordForm_
                                                                 : form;
    const bool passwordChanged = password != DocumentPassword;
    if (!passwordChanged && after == before)
        return;
    HeldProtection was = currentProtection();
    setPassword(std::move(password), form);
    if (notifier_)
        notifier_->sendDataModified();
    RecordStep(describe::protection(before, after, passwordChanged),
               {change::ProtectionChanged{before, after}});
    StepProtections& held = heldProtections_[History.undoStep().serial];
    held.before = std::move(was);
    held.after = currentProtection();
}

void DataMod::releaseProtections()
{
    if (heldProtections_.empty())
        return;
    std::unordered_set<uint64_t> kept;
    for (const HistoryStep& step : History.steps())
        kept.insert(step.serial);
    std::erase_if(heldProtections_, [&](const auto& entry) { return !kept.contains(entry.first); });
}

MovementValues DataMod::CurrentMovementValues() const
{
    MovementValues movement;
    const auto number = [&](std::string_view name) -> std::optional<double> {
        const Field& field = LogTable.fieldByName(name);
        return field.isNull() ? std::nullopt : std::optional<double>(field.asFloat());
    };
    movement.date = LogTable.fieldByName("Date").asFloat();
    movement.catNum = LogTable.fieldByName("CatNum").asInteger();
    movement.receipt = number("Eispraxi");
    movement.payment = number("Pliromi");
    const Field& description = LogTable.fieldByName("Perigrafi");
    if (!description.isNull())
        movement.description = description.asString();
    return movement;
}

bool DataMod::LocateMovement(const MovementValues& movement)
{
    const MovementFieldIndices fields = movementFields(LogTable);
    std::string wanted;
    std::string key;
    movementKey(wanted, movement);
    int found = -1;
    LogTable.forEachStoredRecord([&](int row, const RecordView& record) {
        if (found >= 0)
            return;
        movementKey(key, record, fields);
        if (key == wanted)
            found = row;
    });
    if (found < 0 || LogTable.filtered())
        return false;
    LogTable.setRecNo(found + 1);
    return true;
}

void DataMod::MergeCategory(int32_t source, int32_t target)
{
    if (source == target)
        throw Error("A category cannot be merged into itself");
    const auto nameOf = [&](int32_t catNum) {
        const Variant name = CatTable.lookup("CatNum", {Variant::fromInt(catNum)}, "Category");
        if (name.isNullOrEmpty())
            notInBook();
        return name.toString();
    };
    const std::string sourceName = nameOf(source);
    const std::string targetName = nameOf(target);
    CancelPending({&CatTable, &LogTable});
    const MovementFieldIndices fields = movementFields(LogTable);
    // The step's movements are written as they are found, straight from their records.
    ChangeWriter step;
    step.beginMovements(change::MovementsMoved{source, target, {}});
    const std::optional<std::vector<uint8_t>> schedulesBefore = schedulesPart();
    const std::optional<std::vector<uint8_t>> budgetsBefore = budgetsPart();
    BulkChange(
        [&] {
            const FilterOff unfiltered(LogTable);
            // One pass finds the movements, read in place, and writes them into the step;
            // the cursor then visits only them. The movement table never sorts itself on
            // a post, so the rows stay where they were found.
            std::vector<int> rows;
            int row = 0;
            LogTable.forEachRecord([&](const RecordView& record) {
                if (!record.isNull(fields.catNum) && record.intAt(fields.catNum) == source) {
                    rows.push_back(row);
                    step.addMovement(record, fields);
                }
                ++row;
            });
            Field& catNum = LogTable.fieldByName("CatNum");
            const Variant to = Variant::fromInt(target);
            for (const int match : rows) {
                LogTable.setRecNo(match + 1);
                LogTable.edit();
                catNum.setValue(to);
                LogTable.post();
            }
            if (locateCategory(CatTable, source))
                CatTable.deleteRecord();
        },
        Amounts::Stay);
    // The schedules and budget lines of the merged category follow its movements; a
    // line of its own is dropped where the target already has one (one line per
    // category). The step keeps both parts as they were, so an undo brings them back.
    for (Schedule& schedule : Schedules) {
        if (schedule.catNum == source)
            schedule.catNum = target;
    }
    const bool targetHasBudget =
        std::any_of(Budgets.begin(), Budgets.end(),
                    [&](const BudgetLine& line) { return line.catNum == target; });
    if (targetHasBudget) {
        std::erase_if(Budgets, [&](const BudgetLine& line) { return line.catNum == source; });
    } else {
        for (BudgetLine& line : Budgets) {
            if (line.catNum == source)
                line.catNum = target;
        }
    }
    step.add(change::CategoryRemoved{source, sourceName});
    if (std::optional<std::vector<uint8_t>> schedulesAfter = schedulesPart();
        schedulesAfter != schedulesBefore)
        step.add(change::PartChanged{kSchedulesPart, schedulesBefore, schedulesAfter});
    if (std::optional<std::vector<uint8_t>> budgetsAfter = budgetsPart();
        budgetsAfter != budgetsBefore)
        step.add(change::PartChanged{kBudgetsPart, budgetsBefore, budgetsAfter});
    RecordEncodedStep(describe::mergedCategory(sourceName, targetName), step.finish());
}

std::optional<std::vector<uint8_t>> DataMod::Part(std::string_view name) const
{
    if (name == kSchedulesPart)
        return schedulesPart();
    if (name == kBudgetsPart)
        return budgetsPart();
    if (const std::vector<uint8_t>* bytes = Extension.find(name))
        return *bytes;
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> DataMod::schedulesPart() const
{
    BookExtension schedules;
    storeSchedules(schedules, Schedules);
    if (const std::vector<uint8_t>* bytes = schedules.find(kSchedulesPart))
        return *bytes;
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> DataMod::budgetsPart() const
{
    BookExtension budgets;
    storeBudgets(budgets, Budgets);
    if (const std::vector<uint8_t>* bytes = budgets.find(kBudgetsPart))
        return *bytes;
    return std::nullopt;
}

void DataMod::setPart(std::string_view name, const std::optional<std::vector<uint8_t>>& bytes)
{
    BookExtension current = Extension;
    storeSchedules(current, Schedules);
    storeBudgets(current, Budgets);
    if (bytes)
        current.set(name, *bytes);
    else
        current.remove(name);
    std::vector<Schedule> schedules = schedulesOf(current);
    std::vector<BudgetLine> budgets = budgetsOf(current);
    Schedules = std::move(schedules);
    Budgets = std::move(budgets);
    Extension = std::move(current);
    recordedSchedules_ = schedulesPart();
    recordedBudgets_ = budgetsPart();
}

void DataMod::loadHistory()
{
    History.clear();
    historyUnreadable_ = false;
    if (Extension.find(kHistoryPart)) {
        // Kept in History alone, whose steps share these very bytes: a save writes it anew.
        auto bytes = std::make_shared<std::vector<uint8_t>>(Extension.take(kHistoryPart));
        try {
            History = ChangeHistory::decode(bytes);
        } catch (const Error&) {
            // The book itself read cleanly; only its past cannot be taken back. No step
            // holds the bytes: they go back as they were.
            Extension.set(kHistoryPart, std::move(*bytes));
            historyUnreadable_ = true;
        }
    }
    recordedSchedules_ = schedulesPart();
    recordedBudgets_ = budgetsPart();
}

void DataMod::ChangePart(std::string_view name, std::optional<std::vector<uint8_t>> bytes,
                         std::string description)
{
    std::optional<std::vector<uint8_t>> before = Part(name);
    if (before == bytes)
        return;
    setPart(name, bytes);
    if (notifier_)
        notifier_->sendDataModified();
    RecordStep(std::move(description),
               {change::PartChanged{std::string(name), std::move(before), std::move(bytes)}});
}

void DataMod::ClearHistory()
{
    if (History.empty())
        return;
    History.clear();
    if (notifier_)
        notifier_->sendDataModified();
    historyChanged();
}

void DataMod::addHistoryObserver(std::function<void()> observer)
{
    historyObservers_.push_back(std::move(observer));
}

void DataMod::setClock(std::function<int64_t()> clock)
{
    clock_ = std::move(clock);
}

void DataMod::historyChanged()
{
    releaseProtections();
    for (const auto& observer : historyObservers_)
        observer();
}

} // namespace tamisko
