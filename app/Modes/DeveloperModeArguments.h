#pragma once

// The argument conventions the developer modes share. Index 0 is the executable's path and index 1 the mode's
// word; a mode's own arguments start at index 2.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App::DeveloperModeArguments {

// The first argument from index 2 on that does not begin with "--", skipping the value that follows each option
// named in `optionsWithValue`; nullopt when there is none. Other "--" arguments are ignored.
std::optional<std::string> folderArgument(const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& optionsWithValue = {});

// The value after the first occurrence of `option` (from index 2 on), read as a finite number in the C locale;
// nullopt when the option is absent, stands last, or its value is not such a number (the mode keeps its default).
std::optional<double> numberOption(const std::vector<std::string>& arguments, const std::string& option);

// The argument after the first occurrence of `option` (from index 2 on), as it stands; nullopt when the option is
// absent or stands last.
std::optional<std::string> textOption(const std::vector<std::string>& arguments, const std::string& option);

// The value after the first occurrence of `option` read as a whole decimal number with an optional leading "+" or
// "-"; nullopt when absent, last, or not such a number within 64 bits.
std::optional<int64_t> wholeNumberOption(const std::vector<std::string>& arguments, const std::string& option);

// A folder argument taken relative to the current directory.
std::filesystem::path absoluteFolder(const std::string& folder);

} // namespace App::DeveloperModeArguments
