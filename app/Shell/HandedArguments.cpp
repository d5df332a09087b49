#include "app/Shell/HandedArguments.h"

#include "Platform/files/FileReading.h"
#include "app/Common/TerminalLine.h"

#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <exception>
#include <optional>
#include <string_view>

namespace App::HandedArguments {

namespace {

// More than any command line the kernel passes to a program (a quarter of the stack limit, at most 6 MB).
constexpr std::size_t handedSizeLimit = std::size_t(8) << 20;

// The descriptor the option names; none for anything but a plain decimal above the standard streams.
std::optional<int> handedDescriptor(std::string_view value) {
    int fd = -1;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fd);
    if (error != std::errc() || end != value.data() + value.size() || fd <= STDERR_FILENO) return std::nullopt;
    return fd;
}

// Each argument ends with its zero byte; none for a file that ends without one.
std::optional<std::vector<std::string>> splitHanded(const std::string& handed) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < handed.size()) {
        auto end = handed.find('\0', start);
        if (end == std::string::npos) return std::nullopt;
        arguments.push_back(handed.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

Received refuseHanded(const std::string& why) {
    TerminalLine::print("pallimor: the arguments handed over by pallimor-open could not be read: " + why);
    return Received::refused;
}

} // namespace

Received receive(std::vector<std::string>& arguments) {
    if (arguments.size() != 2 || !arguments[1].starts_with(option)) return Received::none;
    auto fd = handedDescriptor(std::string_view(arguments[1]).substr(std::string_view(option).size()));
    if (!fd) return refuseHanded("no descriptor in " + arguments[1]);
    std::string handed;
    try {
        handed = Platform::readRegularFile("/proc/self/fd/" + std::to_string(*fd), Platform::LinkPolicy::follow,
                                           handedSizeLimit);
    } catch (const std::exception& error) {
        ::close(*fd);
        return refuseHanded(error.what());
    }
    ::close(*fd);
    auto list = splitHanded(handed);
    if (!list) return refuseHanded("the last argument is cut short");
    arguments.resize(1);
    arguments.insert(arguments.end(), list->begin(), list->end());
    return Received::taken;
}

} // namespace App::HandedArguments
