#include "app/Editor/Model/ExportsUnderWay.h"

#include <mutex>
#include <set>

namespace App::ExportsUnderWay {

namespace {

struct Files {
    std::mutex lock;
    std::multiset<std::filesystem::path> written; // guarded by lock
};

Files& files() {
    static Files shared;
    return shared;
}

} // namespace

Claim::Claim(std::filesystem::path file) : file_(std::move(file).lexically_normal()) {
    std::scoped_lock locked(files().lock);
    files().written.insert(file_);
}

Claim::~Claim() {
    std::scoped_lock locked(files().lock);
    auto& written = files().written;
    if (auto found = written.find(file_); found != written.end()) written.erase(found);
}

bool writing(const std::filesystem::path& file) {
    std::scoped_lock locked(files().lock);
    return files().written.contains(file.lexically_normal());
}

} // namespace App::ExportsUnderWay
