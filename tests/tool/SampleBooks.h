#pragma once

#include <string>

namespace tamisko::testing {

// The two sample books of the repository (the same book, plain and under kSamplePassword)
// and the dump of their contents.
inline const std::string kPlainSample = TAMISKO_SAMPLES_DIR "/household-2021-2023.tmk";
inline const std::string kProtectedSample =
    TAMISKO_SAMPLES_DIR "/household-2021-2023-protected.tmk";
inline const std::string kSampleJson = TAMISKO_SAMPLES_DIR "/household-2021-2023.json";
inline const std::string kSamplePassword = "δοκιμή";

} // namespace tamisko::testing
