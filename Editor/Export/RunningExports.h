#pragma once

// The movie exports under way in this process, whichever editor began them. An export belongs to the person who chose
// its file, not to the window it was begun from: closing the editor lets it go on to that file. Only the application's
// quit stops them, every one at once (`cancelAll`), so that the quit neither waits for a render nor leaves an
// unfinished file behind: each export then removes its own and ends with exportCancelled. Until an export ends nothing
// stands at its file's name (the movie gets it only when complete), so a proposal of a name asks here too, or a second
// export started meanwhile would propose the same file and replace the first one's movie when it ended.
//
// Any thread.

#include <filesystem>
#include <memory>

namespace Editor {

class VideoExportCancellationToken;

namespace RunningExports {

// Keeps one export, writing `file`, within reach of `cancelAll` and `writing` for as long as it lives: made as the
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

// Cancels every export held now. Never blocks: the exports end on their own threads.
void cancelAll();

// Whether an export under way is writing `file` (the same file chosen twice counts until both have ended). Paths are
// compared as written, dots and doubled separators aside: no disk is read.
bool writing(const std::filesystem::path& file);

} // namespace RunningExports

} // namespace Editor
