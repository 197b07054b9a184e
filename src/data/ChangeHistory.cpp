#include "data/ChangeHistory.h"

#include "data/ByteStream.h"
#include "data/Cp1253.h"
#include "data/Errors.h"
#include "data/Format.h"
#include "data/Overloaded.h"
#include "data/RecordBuffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

namespace tamisko {
namespace {

static_assert(std::endian::native == std::endian::little, "the history is stored little-endian");

// Little-endian bytes out and in. Reading past the end is an Error.
//
// The writer appends at `used`, the bytes written so far: the vector grows a slice at a
// time ahead of them (as much again as is written, up to 64 KB), so that a step of a
// hundred thousand movements is a memcpy per field rather than an insert each; whoever
// owns `used` cuts the vector back to it at the end.
class Writer final
{
public:
    Writer(std::vector<uint8_t>& out, size_t& used) : out_(out), used_(used) {}

    template<typename T> void put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        append(&value, sizeof(T));
    }
    void putText(std::string_view text)
    {
        put(static_cast<uint32_t>(text.size()));
        append(text.data(), text.size());
    }
    void putBytes(std::span<const uint8_t> bytes)
    {
        put(static_cast<uint32_t>(bytes.size()));
        append(bytes.data(), bytes.size());
    }
    void append(const void* bytes, size_t count)
    {
        if (count == 0)
            return;
        if (out_.size() - used_ < count)
            out_.resize(used_ + std::max(count, std::clamp(used_, size_t{64}, kSlice)));
        std::memcpy(out_.data() + used_, bytes, count);
        used_ += count;
    }

private:
    static constexpr size_t kSlice = 64 * 1024;
    std::vector<uint8_t>& out_;
    size_t& used_;
};

class Reader final
{
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template<typename T> T get()
    {
        T value;
        std::memcpy(&value, take(sizeof(T)), sizeof(T));
        return value;
    }
    std::string getText()
    {
        const auto length = get<uint32_t>();
        const auto* bytes = take(length);
        return std::string(reinterpret_cast<const char*>(bytes), length);
    }
    std::vector<uint8_t> getBytes()
    {
        const auto length = get<uint32_t>();
        const auto* bytes = take(length);
        return std::vector<uint8_t>(bytes, bytes + length);
    }
    void skip(size_t count) { take(count); }
    bool atEnd() const { return position_ == size_; }
    size_t left() const { return size_ - position_; }

private:
    const uint8_t* take(size_t count)
    {
        if (count > size_ - position_)
            throw Error("Το ιστορικό αλλαγών τελειώνει πρόωρα");
        const uint8_t* at = data_ + position_;
        position_ += count;
        return at;
    }

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// A movement: a byte of which values are there, the date, the category number, then
// the amounts and the description that are.
enum MovementFlags : uint8_t
{
    kHasReceipt = 1,
    kHasPayment = 2,
    kHasDescription = 4,
};

// One movement: its numbers gathered first and added to the bytes at once, then its
// description.
void putMovement(Writer& out, double date, int32_t catNum, const double* receipt,
                 const double* payment, const std::string_view* description)
{
    const uint8_t flags = (receipt ? kHasReceipt : 0) | (payment ? kHasPayment : 0) |
                          (description ? kHasDescription : 0);
    std::array<uint8_t, 1 + sizeof date + sizeof catNum + 2 * sizeof(double) + sizeof(uint32_t)>
        numbers;
    size_t size = 0;
    const auto write = [&](const void* value, size_t count) {
        std::memcpy(numbers.data() + size, value, count);
        size += count;
    };
    write(&flags, 1);
    write(&date, sizeof date);
    write(&catNum, sizeof catNum);
    if (receipt)
        write(receipt, sizeof *receipt);
    if (payment)
        write(payment, sizeof *payment);
    if (description) {
        const auto length = static_cast<uint32_t>(description->size());
        write(&length, sizeof length);
    }
    out.append(numbers.data(), size);
    if (description)
        out.append(description->data(), description->size());
}

void putMovement(Writer& out, const MovementValues& movement)
{
    const std::string_view text =
        movement.description ? std::string_view(*movement.description) : std::string_view();
    putMovement(
        out, movement.date, movement.catNum, movement.receipt ? &*movement.receipt : nullptr,
        movement.payment ? &*movement.payment : nullptr, movement.description ? &text : nullptr);
}

// The same bytes as putMovement(movementValuesOf(record, fields)), read in place.
void putMovement(Writer& out, const RecordView& record, const MovementFieldIndices& fields)
{
    const double date = record.isNull(fields.date) ? 0 : record.doubleAt(fields.date);
    const auto catNum =
        record.isNull(fields.catNum) ? 0 : static_cast<int32_t>(record.intAt(fields.catNum));
    const bool hasReceipt = !record.isNull(fields.receipt);
    const bool hasPayment = !record.isNull(fields.payment);
    const bool hasText = !record.isNull(fields.description);
    const double receipt = hasReceipt ? record.doubleAt(fields.receipt) : 0;
    const double payment = hasPayment ? record.doubleAt(fields.payment) : 0;
    const std::string_view text =
        hasText ? record.stringAt(fields.description) : std::string_view();
    putMovement(out, date, catNum, hasReceipt ? &receipt : nullptr, hasPayment ? &payment : nullptr,
                hasText ? &text : nullptr);
}

MovementValues getMovement(Reader& in)
{
    MovementValues movement;
    const auto flags = in.get<uint8_t>();
    if (flags & ~(kHasReceipt | kHasPayment | kHasDescription))
        throw Error("Το ιστορικό αλλαγών αναφέρει κίνηση που δεν διαβάζεται");
    movement.date = in.get<double>();
    movement.catNum = in.get<int32_t>();
    if (flags & kHasReceipt)
        movement.receipt = in.get<double>();
    if (flags & kHasPayment)
        movement.payment = in.get<double>();
    if (flags & kHasDescription)
        movement.description = in.getText();
    return movement;
}

void putMovements(Writer& out, const std::vector<MovementValues>& movements)
{
    out.put(static_cast<uint32_t>(movements.size()));
    for (const MovementValues& movement : movements)
        putMovement(out, movement);
}

std::vector<MovementValues> getMovements(Reader& in)
{
    const auto count = in.get<uint32_t>();
    // Each movement takes at least 13 bytes: a count beyond what is left is damage.
    if (count > in.left() / 13)
        throw Error("Το ιστορικό αλλαγών τελειώνει πρόωρα");
    std::vector<MovementValues> movements;
    movements.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        movements.push_back(getMovement(in));
    return movements;
}

void putOptionalBytes(Writer& out, const std::optional<std::vector<uint8_t>>& bytes)
{
    out.put(static_cast<uint8_t>(bytes ? 1 : 0));
    if (bytes)
        out.putBytes(*bytes);
}

std::optional<std::vector<uint8_t>> getOptionalBytes(Reader& in)
{
    if (in.get<uint8_t>() == 0)
        return std::nullopt;
    return in.getBytes();
}

// A form of protection as one byte: 0 plain, 1 the old form, 2 the modern one.
uint8_t formByte(ProtectionForm form)
{
    switch (form) {
    case ProtectionForm::Plain:
        return 0;
    case ProtectionForm::Legacy:
        return 1;
    case ProtectionForm::Modern:
        return 2;
    }
    return 0;
}

ProtectionForm getForm(Reader& in)
{
    switch (in.get<uint8_t>()) {
    case 0:
        return ProtectionForm::Plain;
    case 1:
        return ProtectionForm::Legacy;
    case 2:
        return ProtectionForm::Modern;
    default:
        throw Error("Το ιστορικό αλλαγών αναφέρει άγνωστη μορφή προστασίας");
    }
}

// The kinds of change, as stored: the variant's alternatives in order.

void putChange(Writer& out, const Change& item)
{
    out.put(static_cast<uint8_t>(item.index()));
    std::visit(Overloaded{
                   [&](const change::MovementsAdded& c) { putMovements(out, c.movements); },
                   [&](const change::MovementsRemoved& c) { putMovements(out, c.movements); },
                   [&](const change::MovementChanged& c) {
                       putMovement(out, c.before);
                       putMovement(out, c.after);
                   },
                   [&](const change::MovementsMoved& c) {
                       out.put(c.from);
                       out.put(c.to);
                       putMovements(out, c.movements);
                   },
                   [&](const change::CategoryAdded& c) {
                       out.put(c.catNum);
                       out.putText(c.name);
                   },
                   [&](const change::CategoryRemoved& c) {
                       out.put(c.catNum);
                       out.putText(c.name);
                   },
                   [&](const change::CategoryRenamed& c) {
                       out.put(c.catNum);
                       out.putText(c.before);
                       out.putText(c.after);
                   },
                   [&](const change::PartChanged& c) {
                       out.putText(c.name);
                       putOptionalBytes(out, c.before);
                       putOptionalBytes(out, c.after);
                   },
                   [&](const change::ProtectionChanged& c) {
                       out.put(formByte(c.before));
                       out.put(formByte(c.after));
                   },
               },
               item);
}

Change getChange(Reader& in)
{
    switch (in.get<uint8_t>()) {
    case 0:
        return change::MovementsAdded{getMovements(in)};
    case 1:
        return change::MovementsRemoved{getMovements(in)};
    case 2: {
        change::MovementChanged c;
        c.before = getMovement(in);
        c.after = getMovement(in);
        return c;
    }
    case 3: {
        change::MovementsMoved c;
        c.from = in.get<int32_t>();
        c.to = in.get<int32_t>();
        c.movements = getMovements(in);
        return c;
    }
    case 4: {
        change::CategoryAdded c;
        c.catNum = in.get<int32_t>();
        c.name = in.getText();
        return c;
    }
    case 5: {
        change::CategoryRemoved c;
        c.catNum = in.get<int32_t>();
        c.name = in.getText();
        return c;
    }
    case 6: {
        change::CategoryRenamed c;
        c.catNum = in.get<int32_t>();
        c.before = in.getText();
        c.after = in.getText();
        return c;
    }
    case 7: {
        change::PartChanged c;
        c.name = in.getText();
        c.before = getOptionalBytes(in);
        c.after = getOptionalBytes(in);
        return c;
    }
    case 8: {
        change::ProtectionChanged c;
        c.before = getForm(in);
        c.after = getForm(in);
        return c;
    }
    default:
        throw Error("Το ιστορικό αλλαγών έχει αλλαγή που αυτό το πρόγραμμα δεν γνωρίζει");
    }
}

constexpr uint8_t kHistoryVersion = 1;

std::string utf8(std::string_view cp1253Text)
{
    return cp1253::messageToUtf8(cp1253Text);
}

std::string quoted(std::string_view cp1253Name)
{
    return "«" + utf8(cp1253Name) + "»";
}

std::string amountText(double amount)
{
    return formatFixed(amount, 2, ',');
}

} // namespace

MovementValues movementValuesOf(const RecordView& record, const MovementFieldIndices& fields)
{
    MovementValues movement;
    movement.date = record.isNull(fields.date) ? 0 : record.doubleAt(fields.date);
    movement.catNum =
        record.isNull(fields.catNum) ? 0 : static_cast<int32_t>(record.intAt(fields.catNum));
    if (!record.isNull(fields.receipt))
        movement.receipt = record.doubleAt(fields.receipt);
    if (!record.isNull(fields.payment))
        movement.payment = record.doubleAt(fields.payment);
    if (!record.isNull(fields.description))
        movement.description = std::string(record.stringAt(fields.description));
    return movement;
}

namespace {

void appendRaw(std::string& out, const void* value, size_t size)
{
    out.append(static_cast<const char*>(value), size);
}

void keyOf(std::string& out, double date, int32_t catNum, const double* receipt,
           const double* payment, const std::string_view* description)
{
    out.clear();
    const char flags = static_cast<char>((receipt ? kHasReceipt : 0) | (payment ? kHasPayment : 0) |
                                         (description ? kHasDescription : 0));
    out.push_back(flags);
    appendRaw(out, &date, sizeof date);
    appendRaw(out, &catNum, sizeof catNum);
    if (receipt)
        appendRaw(out, receipt, sizeof *receipt);
    if (payment)
        appendRaw(out, payment, sizeof *payment);
    if (description)
        out.append(*description);
}

} // namespace

void movementKey(std::string& out, const MovementValues& movement)
{
    const std::string_view text =
        movement.description ? std::string_view(*movement.description) : std::string_view();
    keyOf(out, movement.date, movement.catNum, movement.receipt ? &*movement.receipt : nullptr,
          movement.payment ? &*movement.payment : nullptr, movement.description ? &text : nullptr);
}

void movementKey(std::string& out, const RecordView& record, const MovementFieldIndices& fields)
{
    const double date = record.isNull(fields.date) ? 0 : record.doubleAt(fields.date);
    const auto catNum =
        record.isNull(fields.catNum) ? 0 : static_cast<int32_t>(record.intAt(fields.catNum));
    double receipt = 0;
    double payment = 0;
    std::string_view text;
    const bool hasReceipt = !record.isNull(fields.receipt);
    const bool hasPayment = !record.isNull(fields.payment);
    const bool hasText = !record.isNull(fields.description);
    if (hasReceipt)
        receipt = record.doubleAt(fields.receipt);
    if (hasPayment)
        payment = record.doubleAt(fields.payment);
    if (hasText)
        text = record.stringAt(fields.description);
    keyOf(out, date, catNum, hasReceipt ? &receipt : nullptr, hasPayment ? &payment : nullptr,
          hasText ? &text : nullptr);
}

Change inverse(const Change& item)
{
    return std::visit(Overloaded{
                          [](const change::MovementsAdded& c) -> Change {
                              return change::MovementsRemoved{c.movements};
                          },
                          [](const change::MovementsRemoved& c) -> Change {
                              return change::MovementsAdded{c.movements};
                          },
                          [](const change::MovementChanged& c) -> Change {
                              return change::MovementChanged{c.after, c.before};
                          },
                          [](const change::MovementsMoved& c) -> Change {
                              change::MovementsMoved back{c.to, c.from, c.movements};
                              for (MovementValues& movement : back.movements)
                                  movement.catNum = c.to;
                              return back;
                          },
                          [](const change::CategoryAdded& c) -> Change {
                              return change::CategoryRemoved{c.catNum, c.name};
                          },
                          [](const change::CategoryRemoved& c) -> Change {
                              return change::CategoryAdded{c.catNum, c.name};
                          },
                          [](const change::CategoryRenamed& c) -> Change {
                              return change::CategoryRenamed{c.catNum, c.after, c.before};
                          },
                          [](const change::PartChanged& c) -> Change {
                              return change::PartChanged{c.name, c.after, c.before};
                          },
                          [](const change::ProtectionChanged& c) -> Change {
                              return change::ProtectionChanged{c.after, c.before};
                          },
                      },
                      item);
}

std::vector<uint8_t> encodeChanges(const std::vector<Change>& changes)
{
    ChangeWriter writer;
    for (const Change& item : changes)
        writer.add(item);
    return writer.finish();
}

ChangeWriter::ChangeWriter(size_t reserve)
{
    reserveLarge(bytes_, std::max(reserve, sizeof written_));
    Writer(bytes_, used_).put(uint32_t{0}); // the count, once the changes are all there
}

void ChangeWriter::add(const Change& item)
{
    endMovements();
    Writer out(bytes_, used_);
    putChange(out, item);
    ++written_;
}

void ChangeWriter::beginMovements(const Change& item)
{
    const auto* added = std::get_if<change::MovementsAdded>(&item);
    const auto* removed = std::get_if<change::MovementsRemoved>(&item);
    const auto* moved = std::get_if<change::MovementsMoved>(&item);
    if (!added && !removed && !moved)
        throw Error("Only a change of movements takes movements one at a time");
    endMovements();
    Writer out(bytes_, used_);
    out.put(static_cast<uint8_t>(item.index()));
    if (moved) {
        out.put(moved->from);
        out.put(moved->to);
    }
    countAt_ = used_;
    out.put(uint32_t{0}); // the count, once the movements are all there
    movements_ = 0;
    ++written_;
    for (const MovementValues& movement : added     ? added->movements
                                          : removed ? removed->movements
                                                    : moved->movements)
        addMovement(movement);
}

void ChangeWriter::addMovement(const MovementValues& movement)
{
    if (countAt_ == 0)
        throw Error("A movement handed over outside a change of movements");
    Writer out(bytes_, used_);
    putMovement(out, movement);
    ++movements_;
}

void ChangeWriter::addMovement(const RecordView& record, const MovementFieldIndices& fields)
{
    if (countAt_ == 0)
        throw Error("A movement handed over outside a change of movements");
    Writer out(bytes_, used_);
    putMovement(out, record, fields);
    ++movements_;
}

void ChangeWriter::endMovements()
{
    if (countAt_ == 0)
        return;
    std::memcpy(bytes_.data() + countAt_, &movements_, sizeof movements_);
    countAt_ = 0;
}

std::vector<uint8_t> ChangeWriter::finish()
{
    endMovements();
    bytes_.resize(used_);
    std::memcpy(bytes_.data(), &written_, sizeof written_);
    return std::move(bytes_);
}

std::vector<Change> decodeChanges(std::span<const uint8_t> bytes)
{
    Reader in(bytes.data(), bytes.size());
    const auto count = in.get<uint32_t>();
    if (count > in.left())
        throw Error("Το ιστορικό αλλαγών τελειώνει πρόωρα");
    std::vector<Change> changes;
    changes.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        changes.push_back(getChange(in));
    if (!in.atEnd())
        throw Error("Το ιστορικό αλλαγών έχει bytes μετά από ένα βήμα");
    return changes;
}

StepChanges::StepChanges(std::vector<uint8_t> bytes)
    : buffer_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))),
      size_(buffer_->size())
{}

StepChanges::StepChanges(std::shared_ptr<const std::vector<uint8_t>> shared, size_t offset,
                         size_t size)
    : buffer_(std::move(shared)), offset_(offset), size_(size)
{
    if (!buffer_ || offset_ > buffer_->size() || size_ > buffer_->size() - offset_)
        throw Error("A step's changes outside the bytes they are in");
}

// The history ----------------------------------------------------------------------------

void ChangeHistory::record(HistoryStep step)
{
    while (steps_.size() > position_) {
        bytes_ -= steps_.back().size();
        steps_.pop_back();
    }
    step.serial = nextSerial_++;
    bytes_ += step.size();
    steps_.push_back(std::move(step));
    position_ = steps_.size();
    trim();
}

void ChangeHistory::trim()
{
    while (steps_.size() > 1 && (steps_.size() > kMaxSteps || bytes_ > kMaxBytes)) {
        bytes_ -= steps_.front().size();
        steps_.pop_front();
        if (position_ > 0)
            --position_;
    }
}

const HistoryStep& ChangeHistory::undoStep() const
{
    if (!canUndo())
        throw Error("Δεν υπάρχει τίποτα για αναίρεση");
    return steps_[position_ - 1];
}

const HistoryStep& ChangeHistory::redoStep() const
{
    if (!canRedo())
        throw Error("Δεν υπάρχει τίποτα για επανάληψη");
    return steps_[position_];
}

void ChangeHistory::stepBack()
{
    if (canUndo())
        --position_;
}

void ChangeHistory::stepForward()
{
    if (canRedo())
        ++position_;
}

void ChangeHistory::clear()
{
    steps_.clear();
    position_ = 0;
    bytes_ = 0;
}

std::vector<uint8_t> ChangeHistory::encode() const
{
    std::vector<uint8_t> bytes;
    reserveLarge(bytes, bytes_ + 16);
    size_t used = 0;
    Writer out(bytes, used);
    out.put(kHistoryVersion);
    out.put(static_cast<uint32_t>(steps_.size()));
    out.put(static_cast<uint32_t>(position_));
    for (const HistoryStep& step : steps_) {
        out.put(step.when);
        out.putText(step.description);
        out.putBytes(step.changes.bytes());
    }
    bytes.resize(used);
    return bytes;
}

ChangeHistory ChangeHistory::decode(const std::vector<uint8_t>& bytes)
{
    return decode(std::make_shared<const std::vector<uint8_t>>(bytes));
}

ChangeHistory ChangeHistory::decode(std::shared_ptr<const std::vector<uint8_t>> shared)
{
    if (!shared)
        throw Error("Το ιστορικό αλλαγών έχει αλλοιωθεί");
    const std::vector<uint8_t>& bytes = *shared;
    Reader in(bytes.data(), bytes.size());
    if (in.get<uint8_t>() != kHistoryVersion)
        throw Error("Το ιστορικό αλλαγών είναι σε έκδοση που αυτό το πρόγραμμα δεν γνωρίζει");
    const auto count = in.get<uint32_t>();
    const auto position = in.get<uint32_t>();
    if (position > count || count > in.left() / 16)
        throw Error("Το ιστορικό αλλαγών έχει αλλοιωθεί");
    ChangeHistory history;
    for (uint32_t i = 0; i < count; ++i) {
        HistoryStep step;
        step.when = in.get<int64_t>();
        step.description = in.getText();
        // Only the step's place among the bytes: its changes are read when it is replayed.
        const auto length = in.get<uint32_t>();
        const size_t offset = bytes.size() - in.left();
        in.skip(length);
        step.changes = StepChanges(shared, offset, length);
        step.serial = history.nextSerial_++;
        history.bytes_ += step.size();
        history.steps_.push_back(std::move(step));
    }
    if (!in.atEnd())
        throw Error("Το ιστορικό αλλαγών έχει bytes μετά τα βήματά του");
    history.position_ = position;
    return history;
}

// Descriptions ---------------------------------------------------------------------------

namespace describe {

std::string movement(const MovementValues& movement, std::string_view categoryName)
{
    std::string text = formatDate(movement.date, "d/M/yyyy");
    if (!categoryName.empty())
        text += " " + utf8(categoryName);
    const double receipt = movement.receipt.value_or(0);
    const double payment = movement.payment.value_or(0);
    if (receipt != 0)
        text += " " + amountText(receipt);
    if (payment != 0)
        text += (receipt != 0 ? " / " : " ") + amountText(payment);
    return text;
}

std::string newMovement(const MovementValues& m, std::string_view categoryName)
{
    return "Νέα κίνηση " + movement(m, categoryName);
}

std::string changedMovement(const MovementValues& m, std::string_view categoryName)
{
    return "Αλλαγή κίνησης " + movement(m, categoryName);
}

std::string deletedMovement(const MovementValues& m, std::string_view categoryName)
{
    return "Διαγραφή κίνησης " + movement(m, categoryName);
}

std::string newCategory(std::string_view name)
{
    return "Νέα κατηγορία " + quoted(name);
}

std::string deletedCategory(std::string_view name)
{
    return "Διαγραφή κατηγορίας " + quoted(name);
}

std::string renamedCategory(std::string_view before, std::string_view after)
{
    return "Μετονομασία κατηγορίας " + quoted(before) + " σε " + quoted(after);
}

std::string mergedCategory(std::string_view source, std::string_view target)
{
    return "Συγχώνευση κατηγορίας " + quoted(source) + " σε " + quoted(target);
}

std::string import(size_t movements, std::string_view source)
{
    std::string text =
        "Εισαγωγή " + std::to_string(movements) + (movements == 1 ? " κίνησης" : " κινήσεων");
    if (!source.empty())
        text += " από " + std::string(source);
    return text;
}

std::string newSchedule(std::string_view name)
{
    return "Νέα προγραμματισμένη κίνηση " + quoted(name);
}

std::string changedSchedule(std::string_view name)
{
    return "Αλλαγή προγραμματισμένης κίνησης " + quoted(name);
}

std::string deletedSchedule(std::string_view name)
{
    return "Διαγραφή προγραμματισμένης κίνησης " + quoted(name);
}

namespace {

std::string occurrences(std::string_view verb, size_t count)
{
    return std::string(verb) + " " + std::to_string(count) +
           (count == 1 ? " προγραμματισμένης κίνησης" : " προγραμματισμένων κινήσεων");
}

} // namespace

std::string skippedOccurrences(size_t count)
{
    return occurrences("Παράλειψη", count);
}

std::string movedOccurrences(size_t count)
{
    return occurrences("Μετάθεση", count);
}

std::string newBudgetLine(std::string_view categoryName)
{
    return "Νέα γραμμή προϋπολογισμού " + quoted(categoryName);
}

std::string changedBudgetLine(std::string_view categoryName)
{
    return "Αλλαγή γραμμής προϋπολογισμού " + quoted(categoryName);
}

std::string deletedBudgetLine(std::string_view categoryName)
{
    return "Διαγραφή γραμμής προϋπολογισμού " + quoted(categoryName);
}

std::string protection(ProtectionForm before, ProtectionForm after, bool passwordChanged)
{
    if (before == ProtectionForm::Plain)
        return "Ορισμός κωδικού";
    if (after == ProtectionForm::Plain)
        return "Αφαίρεση κωδικού";
    return passwordChanged ? "Αλλαγή κωδικού" : "Αλλαγή μορφής προστασίας";
}

} // namespace describe

} // namespace tamisko
