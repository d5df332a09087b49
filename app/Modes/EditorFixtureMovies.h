#pragma once

// The two synthetic movies of the editor fixture: a six-second screen video of a stylised application window with
// a moving card, a frame label and a tone that changes loudness and pitch every second, and a facecam movie with a
// face-coloured disc going round. Every pixel and every sample is a pure function of the frame or sample index.
//
// Pictures are drawn with QPainter (antialiased) into BGRA frames, the label in DejaVu Sans Mono; both movies are
// H.264 tagged BT.709, since the drawn pixels are sRGB. Drawing coordinates below are the picture's pixels with the
// origin at its bottom-left corner and y growing upwards; the painter functions flip them onto Qt's y-down canvas.
//
// The encoders run with fixed settings and one thread (see `videoSettings`), so one machine writes the same bytes
// on every run. Writing blocks: call it off the main thread. Text drawing needs a QGuiApplication.

#include "Platform/media/encoding/MediaMuxer.h"
#include "Platform/media/encoding/VideoEncoder.h"

#include <QFont>
#include <QPainter>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace App::EditorFixtureMovies {

inline constexpr int frameRate = 30;
inline constexpr int frameCount = 180; // six seconds
inline constexpr int sampleRate = 48000;
inline constexpr int64_t totalSamples = 288000; // six seconds
inline constexpr int64_t largestSampleBuffer = 2400;
inline constexpr int screenWidth = 960;
inline constexpr int screenHeight = 540;
inline constexpr int facecamSize = 240;

// The sample at a 48 kHz index: the tone of its second at that second's amplitude, in 16 bits.
int16_t audioSample(int64_t index);
// The count of samples written once `frame` has been appended: one frame's worth ahead of the picture.
int64_t audioTarget(int frame);

// "f%03d  %02d:%02d.%03d": frame number, minutes, seconds and milliseconds of the frame time.
std::string frameLabel(int frame);
// The label's font: DejaVu Sans Mono at 22 pixels.
QFont labelFont();

// Draw one whole frame onto a painter over a picture of the movie's size; `t` is the frame time in seconds.
void drawScreenFrame(QPainter& painter, double t, int frame);
void drawFacecamFrame(QPainter& painter, double t);

// The encoder settings of a fixture movie of the given size.
Platform::VideoEncoder::Settings videoSettings(int width, int height);

using DrawFrame = std::function<void(QPainter& painter, int frame, double t)>;

// Writes one movie of `frameCount` frames drawn by `draw`, with the tone when `includeAudio`, replacing any file at
// `path`. Throws the file's error when the movie cannot be created, otherwise FixtureAuthoringError.
void writeVideo(const std::filesystem::path& path, int width, int height, Platform::MediaMuxer::Container container,
                bool includeAudio, const DrawFrame& draw);
// 960 × 540 MPEG-4 with sound; 240 × 240 QuickTime movie without.
void writeScreenVideo(const std::filesystem::path& path);
void writeFacecamVideo(const std::filesystem::path& path);

} // namespace App::EditorFixtureMovies
