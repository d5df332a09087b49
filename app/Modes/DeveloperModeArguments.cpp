#include "app/Modes/DeveloperModeArguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace App::DeveloperModeArguments {
namespace {

bool isOption(const std::string& argument) { return argument.starts_with("--"); }

} // namespace

std::optional<std::string> folderArgument(const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& optionsWithValue) {
    for (size_t index = 2; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (!isOption(argument)) return argument;
        if (std::find(optionsWithValue.begin(), optionsWithValue.end(), argument) != optionsWithValue.end()) ++index;
    }
    return std::nullopt;
}

std::optional<std::string> textOption(const std::vector<std::string>& arguments, const std::string& option) {
    auto found = std::find(arguments.begin() + std::min<size_t>(2, arguments.size()), arguments.end(), option);
    if (found == arguments.end() || found + 1 == arguments.end()) return std::nullopt;
    return *(found + 1);
}

std::optional<int64_t> wholeNumberOption(const std::vector<std::string>& arguments, const std::string& option) {
    std::optional<std::string> given = textOption(arguments, option);
    if (!given) return std::nullopt;
    std::string_view text = *given;
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.starts_with('+')) return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> numberOption(const std::vector<std::string>& arguments, const std::string& option) {
    std::optional<std::string> given = textOption(arguments, option);
    if (!given) return std::nullopt;
    const std::string& text = *given;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::filesystem::path absoluteFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    return error ? std::filesystem::path(folder) : absolute;
}

} // namespace App::DeveloperModeArguments
