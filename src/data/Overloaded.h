#pragma once

namespace tamisko {

// One visitor of a std::variant made of several lambdas, one for each alternative.
template<typename... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Clang before 17 deduces no aggregate's template arguments by itself.
template<typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace tamisko
