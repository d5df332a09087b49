#pragma once

// The movie exports under way in this process, whichever editor began them. An export belongs to the person who chose
// its file, not to the window it was begun from: closing the editor lets it go on to that file. Only the application's
// quit stops them, every one at once (`cancelAll`), so that the quit neither waits for a render nor leaves an
// unfinished file behind: each export then removes its own and ends with exportCancelled. Until an export ends nothing
// stands at its file's name (the movie gets it only when complete), so a proposal of a name asks here too, or a second
// export started meanwhile would propose the same file and replace the first one's movie when it ended. Nor does
// anything stand there while a save panel shows a proposed name: a proposal claims its file (`claim`) for as long as
// the person answers and the export it leads to runs, so that two panels open at once never propose one file.
//
// Any thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace Editor {

class VideoExportCancellationToken;

namespace RunningExports {

// Keeps one export, writing `file`, within reach of `cancelAll` and `claim` for as long as it lives: made as the
// export begins, gone as it ends.
class Hold {
public:
    Hold(std::shared_ptr<VideoExportCancellationToken> token, std::filesystem::path file);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::shared_ptr<VideoExportCancellationToken> token_;
    std::filesystem::path file_;
};

// A file proposed for an export, kept from every other proposal while this lives. Moves; a moved-from or
// default-made claim holds nothing.
class Claim {
public:
    Claim() = default;
    Claim(Claim&& other) noexcept;
    Claim& operator=(Claim&& other) noexcept;
    ~Claim();

private:
    friend std::optional<Claim> claim(const std::filesystem::path& file);
    explicit Claim(std::uint64_t id) : id_(id) {}
    void release();

    std::uint64_t id_ = 0;
};

// A claim on `file` for a proposal; none when an export under way writes it (the same file chosen twice counts until
// both have ended) or another claim holds it. Of two asking at once for one file only one gets it. Paths are compared
// as written, dots and doubled separators aside: no disk is read.
std::optional<Claim> claim(const std::filesystem::path& file);

// Cancels every export held now. Never blocks: the exports end on their own threads.
void cancelAll();

} // namespace RunningExports

} // namespace Editor
