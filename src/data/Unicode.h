#pragma once

#include <string>
#include <string_view>

namespace tamisko {

// The text in Unicode Normalization Form C (composed), as UTF-8. Invalid UTF-8 is an
// Error: a text that is not Unicode has no normal form.
std::string toNfc(std::string_view utf8);

} // namespace tamisko
