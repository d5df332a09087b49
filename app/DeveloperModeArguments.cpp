#include "app/DeveloperModeArguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

std::optional<double> numberOption(const std::vector<std::string>& arguments, const std::string& option) {
    auto found = std::find(arguments.begin() + std::min<size_t>(2, arguments.size()), arguments.end(), option);
    if (found == arguments.end() || found + 1 == arguments.end()) return std::nullopt;
    const std::string& text = *(found + 1);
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
