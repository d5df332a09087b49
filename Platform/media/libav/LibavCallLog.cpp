#include "Platform/media/libav/LibavCallLog.h"

#include "Platform/foundation/PlatformLog.h"
#include "Platform/media/libav/RefusedPicture.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

namespace Platform::libav {
namespace {

thread_local CallLog* innermostCallLog = nullptr;
// The libraries log a line in pieces at times; the pieces wait here for the line's end.
thread_local std::string pendingLine;
thread_local int pendingLevel = AV_LOG_QUIET;
thread_local int printPrefix = 1;

// A failure's explanation is a line or two; a call that logs without end must not grow its error without end.
constexpr std::size_t maximumLinesPerCall = 4;

bool categoryWants(int level) {
    const QLoggingCategory& category = ffmpegLog();
    if (level <= AV_LOG_ERROR) return category.isCriticalEnabled();
    if (level <= AV_LOG_WARNING) return category.isWarningEnabled();
    if (level <= AV_LOG_INFO) return category.isInfoEnabled();
    // Verbose is the most a rule can turn on: FFmpeg's debug levels speak for every packet.
    return level <= AV_LOG_VERBOSE && category.isDebugEnabled();
}

void emitLine(int level, const std::string& line) {
    if (line.empty()) return;
    if (level <= AV_LOG_ERROR) CallLog::collect(line);
    if (!categoryWants(level)) return;
    const char* text = line.c_str();
    if (level <= AV_LOG_ERROR)
        qCCritical(ffmpegLog, "%s", text);
    else if (level <= AV_LOG_WARNING)
        qCWarning(ffmpegLog, "%s", text);
    else if (level <= AV_LOG_INFO)
        qCInfo(ffmpegLog, "%s", text);
    else
        qCDebug(ffmpegLog, "%s", text);
}

void logHandler(void* context, int level, const char* format, va_list arguments) {
    if (level <= AV_LOG_ERROR) RefusedPicture::notice(context, format, arguments);
    if (level > AV_LOG_ERROR && !categoryWants(level)) return;
    char piece[1024];
    av_log_format_line2(context, level, format, arguments, piece, sizeof piece, &printPrefix);
    if (pendingLine.empty()) pendingLevel = level;
    pendingLevel = std::min(pendingLevel, level);
    pendingLine += piece;
    if (pendingLine.empty() || pendingLine.back() != '\n') return;
    while (!pendingLine.empty() && (pendingLine.back() == '\n' || pendingLine.back() == ' ')) pendingLine.pop_back();
    std::string line = std::move(pendingLine);
    pendingLine.clear();
    emitLine(pendingLevel, line);
}

} // namespace

CallLog::CallLog() : outer_(innermostCallLog) { innermostCallLog = this; }

CallLog::~CallLog() { innermostCallLog = outer_; }

std::string CallLog::errorText(int code) const {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    std::string text(buffer);
    if (lines_.empty()) return text;
    text += " (";
    for (std::size_t i = 0; i < lines_.size(); ++i) text += (i ? "; " : "") + lines_[i];
    return text + ")";
}

void CallLog::collect(std::string line) {
    CallLog* log = innermostCallLog;
    if (log && log->lines_.size() < maximumLinesPerCall) log->lines_.push_back(std::move(line));
}

void installLogHandler() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logHandler); });
}

} // namespace Platform::libav
