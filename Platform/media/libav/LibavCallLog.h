#pragma once

// What the media libraries say about one call. FFmpeg and x264 report a failure twice: a bare error code from the
// call, and one or more log lines that say what was wrong ("dimensions not set"). A CallLog collects the error
// lines logged on its thread while it lives, so the failure of that call carries its own explanation and never one
// left over from an earlier call that logged without failing (a decoder concealing a damaged picture, say).
//
// Every line the libraries log also goes to the "pallimor.ffmpeg" category (off unless turned on), each at the
// level the library gave it, and a decoder's refusal of a picture for its size reaches the decoder's RefusedPicture.
//
// A CallLog belongs to the thread that made it. Scopes nest: the innermost collects. Lines the libraries log on
// their own worker threads reach the category but no CallLog.

#include <string>
#include <vector>

namespace Platform::libav {

class CallLog {
public:
    CallLog();
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    // FFmpeg's text for `code`, followed by the error lines logged in this scope when there are any:
    // "Invalid argument ([mp4 @ 0x5603…] dimensions not set)".
    std::string errorText(int code) const;

    // Called by the log handler for each complete error line logged on this thread.
    static void collect(std::string line);

private:
    CallLog* outer_;
    std::vector<std::string> lines_;
};

// Routes the libraries' log through the handler above, once per process; any thread, any number of times.
void installLogHandler();

} // namespace Platform::libav
