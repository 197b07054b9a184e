#include "views/MovementFind.h"

#include "data/find/GreekFold.h"
#include "data/MemTable.h"
#include "platform/Text.h"

#include <algorithm>

namespace tamisko {

QString MovementFind::setText(const QString& text)
{
    find::ParsedQuery parsed = find::parseQuery(text.toStdString());
    if (!parsed.query)
        return QString::fromStdString(parsed.hint);
    query_ = std::move(*parsed.query);
    ++queryNumber_;
    return {};
}

void MovementFind::findIfChanged()
{
    if (foundForQuery_ == queryNumber_ && foundForRevision_ == log_.revision())
        return;
    finder_.find(log_, query_);
    foundForQuery_ = queryNumber_;
    foundForRevision_ = log_.revision();
}

const std::vector<int>* MovementFind::shownRows()
{
    if (!searching())
        return nullptr;
    findIfChanged();
    return &finder_.rows();
}

const find::Totals& MovementFind::totals()
{
    findIfChanged();
    return finder_.totals();
}

std::vector<int32_t> MovementFind::shownBookmarks()
{
    findIfChanged();
    const std::vector<int>& rows = finder_.rows();
    std::vector<int32_t> bookmarks;
    bookmarks.reserve(rows.size());
    auto next = rows.begin();
    int row = 0;
    log_.forEachRecord([&](const RecordView& record) {
        if (next != rows.end() && *next == row) {
            bookmarks.push_back(record.bookmark());
            ++next;
        }
        ++row;
    });
    std::sort(bookmarks.begin(), bookmarks.end());
    return bookmarks;
}

QList<std::pair<int, int>> MovementFind::marks(const Field& field, const QString& text) const
{
    QList<std::pair<int, int>> places;
    if (!searching())
        return places;
    const std::string& name = field.fieldName();
    if (name != "Perigrafi" && name != "Category")
        return places;
    const std::optional<std::string> bytes = fromQString(text);
    if (!bytes)
        return places;
    // One cp1253 byte is one character of the text: the places carry over as they are.
    const auto column = name == "Category" ? find::Column::Category : find::Column::Description;
    for (const auto& [start, length] : find::foundPlaces(query_, find::folded(*bytes), column))
        places.append({static_cast<int>(start), static_cast<int>(length)});
    return places;
}

} // namespace tamisko
