#include "Editor/Ported/VideoExportDestination.h"

#include "Editor/Ported/VideoExportRendererError.h"
#include "Platform/FileWriting.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace Editor {

namespace {

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    auto result = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path.lexically_normal() : result;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned attempt) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = "." + target.stem().string() + ".export-" + std::to_string(random() % 1'000'000'000) + "-" +
                       std::to_string(attempt) + target.extension().string();
    return target.parent_path() / name;
}

} // namespace

bool VideoExportDestination::isRefused(const std::filesystem::path& target, const std::filesystem::path& recording) {
    std::error_code error;
    if (std::filesystem::is_directory(target, error)) return true;
    std::filesystem::path to = resolved(target);
    std::filesystem::path from = resolved(recording);
    if (to == from) return true;
    if (to.parent_path() != from.parent_path()) return false;
    // Every companion of the recording is named after its stem: `<stem>.source-…`, `<stem>.facecam.mov`,
    // `<stem>.cursor.json`.
    std::string name = to.filename().string();
    std::string stem = from.stem().string();
    return startsWith(name, stem + ".source-") || name == stem + ".facecam.mov" || name == stem + ".cursor.json";
}

VideoExportDestination::VideoExportDestination(std::filesystem::path target, const std::filesystem::path& recording)
    : target_(std::move(target)) {
    if (isRefused(target_, recording)) throw VideoExportRendererError(VideoExportRendererError::Kind::exportFailed);
    for (unsigned attempt = 0;; ++attempt) {
        std::filesystem::path candidate = temporaryName(target_, attempt);
        try {
            Platform::createExclusive(candidate);
            temporary_ = std::move(candidate);
            return;
        } catch (const Platform::FileError& error) {
            if (attempt >= 8 || error.errorNumber() != EEXIST) throw;
        }
    }
}

VideoExportDestination::~VideoExportDestination() {
    if (committed_ || temporary_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

void VideoExportDestination::commit() {
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error) throw Platform::FileError("replace", target_, error.value());
    committed_ = true;
    Platform::syncFolder(target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path());
}

} // namespace Editor
