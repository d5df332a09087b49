#pragma once

// The movie exports under way in this process, whichever editor began them. An export belongs to the person who chose
// its file, not to the window it was begun from: closing the editor lets it go on to that file. Only the application's
// quit stops them, every one at once (`cancelAll`), so that the quit neither waits for a render nor leaves an
// unfinished file behind: each export then removes its own and ends with exportCancelled.
//
// Any thread.

#include <memory>

namespace Editor {

class VideoExportCancellationToken;

namespace RunningExports {

// Keeps one export within reach of `cancelAll` for as long as it lives: made as the export begins, gone as it ends.
class Hold {
public:
    explicit Hold(std::shared_ptr<VideoExportCancellationToken> token);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::shared_ptr<VideoExportCancellationToken> token_;
};

// Cancels every export held now. Never blocks: the exports end on their own threads.
void cancelAll();

} // namespace RunningExports

} // namespace Editor
