#include "Platform/files/PrivateTemporaryFile.h"

#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {
namespace {

std::filesystem::path temporaryFolder() {
    const char* variable = std::getenv("TMPDIR");
    if (variable && *variable) return variable;
    return "/tmp";
}

} // namespace

std::filesystem::path makePrivateTemporaryFolder(const std::string& prefix) {
    // mkdtemp picks a name nobody holds and makes it 0700.
    std::string pattern = (temporaryFolder() / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw FileError("create folder", pattern, errno);
    return pattern;
}

PrivateTemporaryFile::PrivateTemporaryFile(const std::string& prefix, const std::string& extension)
    : folder_(makePrivateTemporaryFolder(prefix)) {
    auto uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    path_ = folder_ / (prefix + uuid + extension);
    fd_ = UniqueFd(::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd_) {
        int error = errno;
        ::rmdir(folder_.c_str());
        throw FileError("create", path_, error);
    }
}

PrivateTemporaryFile::PrivateTemporaryFile(PrivateTemporaryFile&& other) noexcept
    : folder_(std::move(other.folder_)), path_(std::move(other.path_)), fd_(std::move(other.fd_)) {
    other.folder_.clear();
    other.path_.clear();
}

PrivateTemporaryFile::~PrivateTemporaryFile() {
    fd_ = UniqueFd();
    if (!path_.empty()) ::unlink(path_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

void PrivateTemporaryFile::close() {
    if (!fd_) return;
    if (::close(fd_.release()) != 0) throw FileError("close", path_, errno);
}

} // namespace Platform
