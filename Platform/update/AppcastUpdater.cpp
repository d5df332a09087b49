#include "Platform/update/AppcastUpdater.h"

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Async.h"
#include "Platform/update/UpdateSignature.h"

#include <QCoreApplication>
#include <QPointer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Platform {

namespace {

std::vector<AppcastItem> fetchFeed(const HttpClient& http, const std::string& url, size_t sizeLimit,
                                   const TransferLimits& limits) {
    HttpRequest request;
    request.url = url;
    limits.applyTo(request);
    std::string body;
    bool tooLarge = false;
    request.onBodyData = [&](const char* data, size_t size) {
        tooLarge = body.size() + size > sizeLimit;
        if (!tooLarge) body.append(data, size);
        return !tooLarge;
    };
    HttpResponse response;
    try {
        response = http.perform(request);
    } catch (const HttpError& error) {
        if (tooLarge) throw Error("The update feed is too large to be an appcast.");
        throw Error("The update feed could not be read: " + error.message());
    }
    if (response.status != 200) {
        throw Error("The update feed could not be read (HTTP status " + std::to_string(response.status) + ").");
    }
    try {
        return Appcast::parse(body);
    } catch (const AppcastError& error) {
        throw Error("The update feed could not be read: " + error.message() + ".");
    }
}

// The private folder for downloads: made with mode 0700 when missing, and refused when something else (a link,
// a file, another user's folder) holds its name.
void makeUpdatesFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (error) throw FileError("create folder", folder.parent_path(), error.value());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw FileError("create folder", folder, errno);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) throw FileError("open folder", folder, errno);
    if (!S_ISDIR(info.st_mode)) throw FileError("use folder", folder, ENOTDIR);
    if (info.st_uid != ::geteuid()) throw FileError("use folder", folder, EPERM);
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) throw FileError("protect", folder, errno);
}

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

struct DownloadResult {
    int status = 0;
    uint64_t received = 0;
    bool tooLong = false;
};

// Downloads into `part`, stopping as soon as more than `limit` bytes arrive; `onData` is called on the worker
// with each piece's length. Throws Error for a transfer or disk failure.
DownloadResult downloadPackage(const HttpClient& http, const std::string& url, const std::filesystem::path& part,
                               uint64_t limit, const TransferLimits& limits,
                               const std::function<void(uint64_t)>& onData) {
    removeQuietly(part); // a download cut short by a crash
    auto fd = createExclusive(part);
    if (::fchmod(fd.get(), 0600) != 0) throw FileError("protect", part, errno);
    DownloadResult result;
    std::optional<FileError> writeError;
    HttpRequest request;
    request.url = url;
    limits.applyTo(request);
    request.onBodyData = [&](const char* data, size_t size) {
        if (result.received + size > limit) {
            result.tooLong = true;
            return false;
        }
        try {
            writeAll(fd.get(), std::string_view(data, size), part);
        } catch (const FileError& error) {
            writeError = error;
            return false;
        }
        result.received += size;
        onData(size);
        return true;
    };
    try {
        result.status = http.perform(request).status;
    } catch (const HttpError& error) {
        if (writeError) throw Error("The update could not be saved: " + writeError->message());
        if (!result.tooLong) throw Error("The update could not be downloaded: " + error.message());
    }
    if (::fsync(fd.get()) != 0)
        throw Error("The update could not be saved: " + FileError("sync", part, errno).message());
    return result;
}

// Why a finished download cannot be used; empty when it can.
std::string downloadFailure(const DownloadResult& result, uint64_t announcedLength) {
    const std::string wrongSize = "The update was refused: its size does not match the feed.";
    // A download stopped at the first byte too many kept no status.
    if (result.tooLong) return wrongSize;
    if (result.status != 200) {
        return "The update could not be downloaded (HTTP status " + std::to_string(result.status) + ").";
    }
    if (result.received != announcedLength) return wrongSize;
    return {};
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

AppcastUpdater::AppcastUpdater(UpdateUserDriver& driver, UpdaterDelegate& delegate, Configuration configuration,
                               std::shared_ptr<const HttpClient> http, QObject* parent)
    : QObject(parent), driver_(driver), delegate_(delegate), configuration_(std::move(configuration)),
      http_(std::move(http)) {
    backgroundTimer_.setSingleShot(true);
    connect(&backgroundTimer_, &QTimer::timeout, this, [this] {
        checkForUpdatesInBackground();
        backgroundTimer_.start(configuration_.backgroundCheckInterval);
    });
}

void AppcastUpdater::start() {
    if (!UpdateSignature::isPublicKey(configuration_.publicKey)) {
        throw Error("the updater has no well-formed public key to verify updates with");
    }
    auto feed = delegate_.feedURL();
    if (!feed || !isPermittedAddress(*feed)) throw Error("the updater has no https feed to check");
    started_ = true;
    scheduleBackgroundChecks();
}

bool AppcastUpdater::canCheckForUpdates() const {
    return started_ && (phase_ == Phase::idle || phase_ == Phase::offered || phase_ == Phase::ready);
}

void AppcastUpdater::checkForUpdates() { check(UpdateCheckKind::userInitiated); }

void AppcastUpdater::checkForUpdatesInBackground() { check(UpdateCheckKind::background); }

void AppcastUpdater::setAutomaticallyChecksForUpdates(bool on) {
    automaticChecks_ = on;
    scheduleBackgroundChecks();
}

void AppcastUpdater::setAutomaticallyDownloadsUpdates(bool on) { automaticDownloads_ = on; }

std::string AppcastUpdater::installCommand(const std::filesystem::path& package) {
    return "sudo apt install " + shellQuoted(package.string());
}

void AppcastUpdater::scheduleBackgroundChecks() {
    if (started_ && automaticChecks_) {
        if (!backgroundTimer_.isActive()) backgroundTimer_.start(configuration_.firstBackgroundCheck);
    } else {
        backgroundTimer_.stop();
    }
}

QCoro::Task<void> AppcastUpdater::check(UpdateCheckKind kind) {
    if (!canCheckForUpdates()) co_return;
    bool asked = kind == UpdateCheckKind::userInitiated;
    if (auto refusal = delegate_.mayPerformUpdateCheck(kind)) {
        // A refused background check is simply not made; the user is told why their own check was not.
        if (asked) driver_.updaterError(refusal->description);
        co_return;
    }
    auto feed = delegate_.feedURL();
    if (!feed) co_return;
    if (phase_ != Phase::idle) {
        // A new round voids the offers still waiting for the user; a staged package stays staged.
        ++currentOffer_;
        driver_.dismissInstallation();
    }
    phase_ = Phase::checking;
    if (asked) driver_.userInitiatedCheckBegan();
    QPointer<AppcastUpdater> self(this);
    std::vector<AppcastItem> items;
    std::string failure;
    try {
        auto job = [http = http_, url = *feed, limit = configuration_.feedSizeLimit,
                    limits = configuration_.feedLimits] { return fetchFeed(*http, url, limit, limits); };
        items = co_await runInPool(std::move(job));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!self) co_return;
    if (!failure.empty()) {
        fail(failure);
        co_return;
    }
    auto newest = Appcast::newestAbove(items, configuration_.currentVersion);
    if (!newest) {
        phase_ = Phase::idle;
        driver_.updateNotFound();
        co_return;
    }
    bool alreadyStaged = staged_ && staged_->version == newest->version;
    offer(*newest, alreadyStaged ? UpdateStage::installing : UpdateStage::notDownloaded);
    if (!alreadyStaged && !asked && automaticDownloads_ && phase_ == Phase::offered) download(*newest);
}

void AppcastUpdater::offer(const AppcastItem& item, UpdateStage stage) {
    phase_ = Phase::offered;
    driver_.updateFound(item, stage, replyFor(++currentOffer_, item));
}

UpdateReply AppcastUpdater::replyFor(uint64_t offer, const AppcastItem& item) {
    return [self = QPointer<AppcastUpdater>(this), offer, item](UpdateChoice choice) {
        if (self) self->answerOffer(offer, item, choice);
    };
}

void AppcastUpdater::answerOffer(uint64_t offer, const AppcastItem& item, UpdateChoice choice) {
    if (offer != currentOffer_) return;
    if (phase_ == Phase::offered) {
        if (choice == UpdateChoice::install) {
            download(item);
        } else {
            phase_ = Phase::idle;
        }
    } else if (phase_ == Phase::ready) {
        // Whatever the answer, the package stays staged: installing it is the user's own step.
        phase_ = Phase::idle;
    }
}

QCoro::Task<void> AppcastUpdater::download(AppcastItem item) {
    phase_ = Phase::downloading;
    driver_.downloadBegan();
    driver_.expectedContentLength(item.length);
    QPointer<AppcastUpdater> self(this);
    auto folder = configuration_.stagingFolder;
    auto package = folder / ("pallimor_" + item.version + ".deb");
    auto part = folder / ("pallimor_" + item.version + ".deb.part");
    // Progress crosses to the GUI thread in order, ahead of the job's own completion.
    auto onData = [self](uint64_t length) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, length] {
                if (self && self->phase_ == Phase::downloading) self->driver_.downloadedData(length);
            },
            Qt::QueuedConnection);
    };
    std::string failure;
    DownloadResult result;
    try {
        auto job = [http = http_, url = item.url, folder, part, limit = item.length,
                    limits = configuration_.packageLimits, onData] {
            makeUpdatesFolder(folder);
            return downloadPackage(*http, url, part, limit, limits, onData);
        };
        result = co_await runInPool(std::move(job));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!self) co_return;
    if (failure.empty()) failure = downloadFailure(result, item.length);
    if (!failure.empty()) {
        auto job = [part] { removeQuietly(part); };
        co_await runInPool(std::move(job));
        if (self) fail(failure);
        co_return;
    }
    phase_ = Phase::verifying;
    driver_.verificationBegan();
    try {
        auto job = [part, package, item, key = configuration_.publicKey] {
            bool verified = UpdateSignature::verify(part, item.version, item.length, item.edSignature, key);
            if (!verified) {
                removeQuietly(part);
                return false;
            }
            if (::rename(part.c_str(), package.c_str()) != 0) throw FileError("stage", package, errno);
            syncFolder(package.parent_path());
            return true;
        };
        bool verified = co_await runInPool(std::move(job));
        if (!verified) failure = "The update was refused: its signature does not verify.";
    } catch (const std::exception& error) {
        failure = std::string("The update could not be staged: ") + error.what();
    }
    if (!self) co_return;
    if (!failure.empty()) {
        fail(failure);
        co_return;
    }
    staged_ = StagedUpdate{item.version, item.displayVersion, package, installCommand(package)};
    phase_ = Phase::ready;
    driver_.readyToInstall(*staged_, replyFor(++currentOffer_, item));
}

void AppcastUpdater::fail(const std::string& message) {
    bool hadOffer = phase_ == Phase::downloading || phase_ == Phase::verifying;
    phase_ = Phase::idle;
    ++currentOffer_;
    if (hadOffer) driver_.dismissInstallation();
    driver_.updaterError(message);
}

} // namespace Platform
