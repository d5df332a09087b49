#pragma once

// The shape of a developer mode: a type with no instances that names its `word` and offers the two static
// operations the entry point asks, `shouldRun(arguments)` and `run(arguments)`. A mode keeps nothing between the
// two calls; everything a run needs it builds inside `run`, on the main thread, before any window exists.
//
// The entry point asks the developer modes after the user modes; `developerMode<Mode>(name)` is a mode's row in
// its table.

#include "app/Modes/CommandLineMode.h"

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace App {

template <typename Mode>
concept DeveloperMode = requires(const std::vector<std::string>& arguments) {
    { Mode::word } -> std::convertible_to<std::string_view>;
    { Mode::shouldRun(arguments) } -> std::same_as<bool>;
    { Mode::run(arguments) } -> std::same_as<int>;
};

// True exactly when the second argument (index 1; index 0 is the executable's path) is `word`, byte for byte.
inline bool claimsWord(const std::vector<std::string>& arguments, std::string_view word) {
    return arguments.size() >= 2 && arguments[1] == word;
}

template <DeveloperMode Mode>
CommandLineMode developerMode(std::string name) {
    return {std::move(name), {std::string(Mode::word)}, [](const std::vector<std::string>& arguments) {
                return Mode::run(arguments);
            }};
}

} // namespace App
