#include "app/Common/FreeName.h"

#include <system_error>

namespace App::FreeName {

std::optional<std::string> first(const std::string& base, const std::function<bool(const std::string&)>& taken,
                                 std::size_t maximumBytes) {
    constexpr int lastNumber = 10'000;
    std::string unnumbered = Platform::NameFromWords::fitted(base, "", maximumBytes);
    if (!taken(unnumbered)) return unnumbered;
    for (int number = 2; number <= lastNumber; ++number) {
        std::string candidate = Platform::NameFromWords::fitted(base, " " + std::to_string(number), maximumBytes);
        if (!taken(candidate)) return candidate;
    }
    return std::nullopt;
}

bool occupied(const std::filesystem::path& path) {
    std::error_code error;
    const auto type = std::filesystem::symlink_status(path, error).type();
    return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

} // namespace App::FreeName
