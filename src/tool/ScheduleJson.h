#pragma once

#include "data/BookExtension.h"
#include "data/Schedules.h"
#include "tool/DocumentJson.h"

#include <vector>

namespace tamisko::tool {

// {"name", "CatNum", "Eispraxi", "Pliromi", "Perigrafi", "start", "rule", "shift",
// "mode", "ahead", "handledThrough", "handledLater", "moved": [{"date", "to"}]}: texts
// UTF-8, dates yyyy-mm-dd, null for an empty amount or for no handled occurrence.
Json scheduleToJson(const Schedule& schedule);
// The same form; the state keys may be left out. Throws tamisko::Error naming the
// schedule and the key that does not fit.
Schedule scheduleFromJson(const Json& json, size_t index);

// The parts of a book this program does not know: [{"name", "hex"}].
Json otherPartsToJson(const BookExtension& extension);
void otherPartsFromJson(const Json& json, BookExtension& extension);

} // namespace tamisko::tool
