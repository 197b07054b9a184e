#pragma once

#include "data/find/MovementFinder.h"
#include "data/find/Query.h"

#include <cstdint>
#include <QList>
#include <QString>
#include <utility>
#include <vector>

namespace tamisko {

class Field;
class MemTable;

// The find of the table window: the query in force, the movements it shows and their
// totals. A query that cannot be read leaves the last readable one in force. The finder
// reads the movements again only after they changed, and finds again only when the query
// or the movements changed, however often the grid asks.
class MovementFind final
{
public:
    explicit MovementFind(MemTable& log) : log_(log) {}

    // Reads a typed query; returns the hint when it cannot be read, else an empty text.
    QString setText(const QString& text);
    // Reads the movements' texts ahead of the first letter typed.
    void prepare() { finder_.refresh(log_); }
    // Gives back the memory of the texts while nothing is searched.
    void release() { finder_.releaseTexts(); }
    // A query with terms is in force.
    bool searching() const { return !query_.empty(); }

    // The grid's rows: the physical rows found, nullptr while nothing is searched.
    const std::vector<int>* shownRows();
    // Count and sums of the movements shown (every movement while nothing is searched).
    const find::Totals& totals();
    // The bookmarks of the movements shown, ascending.
    std::vector<int32_t> shownBookmarks();

    // The places of a cell's text that the query found, for the description and the
    // category columns.
    QList<std::pair<int, int>> marks(const Field& field, const QString& text) const;

private:
    void findIfChanged();

    MemTable& log_;
    find::MovementFinder finder_;
    find::Query query_;
    uint64_t queryNumber_ = 1; // changes with every query put in force
    uint64_t foundForQuery_ = 0;
    uint64_t foundForRevision_ = 0;
};

} // namespace tamisko
