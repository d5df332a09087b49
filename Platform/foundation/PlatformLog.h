#pragma once

// Platform's log categories. Like every module's, "pallimor.platform" shows warnings and keeps the rest off;
// `QT_LOGGING_RULES` turns more on ("pallimor.*=true"). A warning is one line with its context, for a failure
// handled without reaching the user.
//
// "pallimor.ffmpeg" carries the media libraries' own messages (FFmpeg's and x264's), which are chatter to a user
// and stay off entirely unless turned on: their errors reach the user inside the failure they explain.

#include <QLoggingCategory>

namespace Platform {

const QLoggingCategory& platformLog();
const QLoggingCategory& ffmpegLog();

} // namespace Platform
