// The one home of the V4L2 interface: every ioctl the camera needs is made here.
#include "Platform/camera/V4L2Device.h"

#include "Platform/camera/CameraError.h"

#include <linux/videodev2.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <system_error>

namespace Platform {

namespace fs = std::filesystem;

namespace {

// Drivers send most pictures within a frame time; four buffers let one be converted while the driver fills the
// next ones without running dry.
constexpr uint32_t bufferCount = 4;

int retryingIoctl(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

std::string describe(const CameraDeviceInfo& info) { return info.name + " (" + info.path.string() + ")"; }

[[noreturn]] void fail(const CameraDeviceInfo& info, const std::string& what, int errorNumber) {
    throw CameraError("could not " + what + " camera " + describe(info) + ": " + std::strerror(errorNumber),
                      errorNumber);
}

std::optional<CameraPixelFormat> fromFourcc(uint32_t fourcc) {
    switch (fourcc) {
    case V4L2_PIX_FMT_YUYV:
        return CameraPixelFormat::yuyv;
    case V4L2_PIX_FMT_UYVY:
        return CameraPixelFormat::uyvy;
    case V4L2_PIX_FMT_NV12:
        return CameraPixelFormat::nv12;
    case V4L2_PIX_FMT_YUV420:
        return CameraPixelFormat::yuv420;
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return CameraPixelFormat::mjpeg;
    default:
        return std::nullopt;
    }
}

uint32_t toFourcc(CameraPixelFormat format, bool plainJpeg) {
    switch (format) {
    case CameraPixelFormat::yuyv:
        return V4L2_PIX_FMT_YUYV;
    case CameraPixelFormat::uyvy:
        return V4L2_PIX_FMT_UYVY;
    case CameraPixelFormat::nv12:
        return V4L2_PIX_FMT_NV12;
    case CameraPixelFormat::yuv420:
        return V4L2_PIX_FMT_YUV420;
    case CameraPixelFormat::mjpeg:
        return plainJpeg ? V4L2_PIX_FMT_JPEG : V4L2_PIX_FMT_MJPEG;
    }
    return 0;
}

bool canCapture(const v4l2_capability& capabilities) {
    uint32_t caps =
        (capabilities.capabilities & V4L2_CAP_DEVICE_CAPS) ? capabilities.device_caps : capabilities.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

std::string cardName(const v4l2_capability& capabilities) {
    const char* card = reinterpret_cast<const char*>(capabilities.card);
    return std::string(card, strnlen(card, sizeof capabilities.card));
}

// "video12" → 12; nothing for other names.
std::optional<int> videoNodeNumber(const std::string& name) {
    if (!name.starts_with("video") || name.size() == 5) return std::nullopt;
    int number = 0;
    auto [end, error] = std::from_chars(name.data() + 5, name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return number;
}

std::vector<fs::path> videoNodes(const fs::path& devFolder) {
    std::vector<std::pair<int, fs::path>> numbered;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(devFolder, error)) {
        if (auto number = videoNodeNumber(entry.path().filename().string())) numbered.emplace_back(*number, entry);
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<fs::path> nodes;
    for (auto& [number, path] : numbered) nodes.push_back(std::move(path));
    return nodes;
}

// Node (resolved) → its by-id name; the alphabetically first one when udev made several.
std::map<fs::path, std::string> stableIds(const fs::path& devFolder) {
    std::vector<fs::path> links;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(devFolder / "v4l" / "by-id", error)) links.push_back(entry);
    std::sort(links.begin(), links.end());
    std::map<fs::path, std::string> ids;
    for (const fs::path& link : links) {
        fs::path target = fs::canonical(link, error);
        if (!error) ids.emplace(target, link.filename().string());
    }
    return ids;
}

UniqueFd openNode(const fs::path& path) { return UniqueFd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)); }

} // namespace

std::vector<CameraDeviceInfo> listCameraDevices(const fs::path& devFolder) {
    std::map<fs::path, std::string> ids = stableIds(devFolder);
    std::vector<CameraDeviceInfo> devices;
    for (const fs::path& node : videoNodes(devFolder)) {
        UniqueFd fd = openNode(node);
        v4l2_capability capabilities{};
        if (!fd || retryingIoctl(fd.get(), VIDIOC_QUERYCAP, &capabilities) != 0) continue;
        if (!canCapture(capabilities)) continue;
        std::error_code error;
        fs::path resolved = fs::canonical(node, error);
        auto id = error ? ids.end() : ids.find(resolved);
        devices.push_back({id != ids.end() ? id->second : node.string(), cardName(capabilities), node});
    }
    return devices;
}

bool cameraAccessAllowed(const fs::path& devFolder) {
    std::vector<fs::path> nodes = videoNodes(devFolder);
    return nodes.empty() || std::any_of(nodes.begin(), nodes.end(), [](const fs::path& node) {
               UniqueFd fd = openNode(node);
               return fd || (errno != EACCES && errno != EPERM);
           });
}

V4L2Device::Mapping::Mapping(Mapping&& other) noexcept
    : address_(std::exchange(other.address_, MAP_FAILED)), length_(other.length_) {}

V4L2Device::Mapping::~Mapping() {
    if (address_ != MAP_FAILED) ::munmap(address_, length_);
}

V4L2Device::V4L2Device(CameraDeviceInfo info, UniqueFd fd) : info_(std::move(info)), fd_(std::move(fd)) {}

V4L2Device::V4L2Device(V4L2Device&& other) noexcept
    : info_(std::move(other.info_)), fd_(std::move(other.fd_)), offers_(std::move(other.offers_)),
      bytesPerLine_(other.bytesPerLine_), buffers_(std::move(other.buffers_)),
      streaming_(std::exchange(other.streaming_, false)) {}

V4L2Device& V4L2Device::operator=(V4L2Device&& other) noexcept {
    if (this == &other) return *this;
    stopStreaming();
    info_ = std::move(other.info_);
    fd_ = std::move(other.fd_);
    offers_ = std::move(other.offers_);
    bytesPerLine_ = other.bytesPerLine_;
    buffers_ = std::move(other.buffers_);
    streaming_ = std::exchange(other.streaming_, false);
    return *this;
}

V4L2Device::~V4L2Device() { stopStreaming(); }

V4L2Device V4L2Device::open(const CameraDeviceInfo& info) {
    UniqueFd fd = openNode(info.path);
    if (!fd) fail(info, "open", errno);
    v4l2_capability capabilities{};
    if (retryingIoctl(fd.get(), VIDIOC_QUERYCAP, &capabilities) != 0) fail(info, "query", errno);
    if (!canCapture(capabilities)) throw CameraError("camera " + describe(info) + " cannot stream pictures");
    V4L2Device device(info, std::move(fd));
    device.readOffers();
    return device;
}

void V4L2Device::readOffers() {
    for (uint32_t index = 0;; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (retryingIoctl(fd(), VIDIOC_ENUM_FMT, &description) != 0) break;
        std::optional<CameraPixelFormat> layout = fromFourcc(description.pixelformat);
        if (!layout) continue;
        size_t before = offers_.size();
        for (uint32_t sizeIndex = 0;; ++sizeIndex) {
            v4l2_frmsizeenum size{};
            size.index = sizeIndex;
            size.pixel_format = description.pixelformat;
            if (retryingIoctl(fd(), VIDIOC_ENUM_FRAMESIZES, &size) != 0) break;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                CameraFrameSize single{static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height)};
                offers_.push_back(CameraFormatOffer::single(*layout, single));
                continue;
            }
            const v4l2_frmsize_stepwise& range = size.stepwise;
            offers_.push_back({*layout,
                               {static_cast<int>(range.min_width), static_cast<int>(range.min_height)},
                               {static_cast<int>(range.max_width), static_cast<int>(range.max_height)},
                               {static_cast<int>(range.step_width), static_cast<int>(range.step_height)}});
            break; // a range is the only entry
        }
        // A driver that lists no sizes takes whatever size is set; offer the active one.
        if (offers_.size() == before) {
            if (auto active = activeFormat(); active && active->pixelFormat == *layout)
                offers_.push_back(CameraFormatOffer::single(*layout, active->size));
        }
    }
}

std::optional<CameraFormat> V4L2Device::activeFormat() const {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (retryingIoctl(fd(), VIDIOC_G_FMT, &format) != 0) return std::nullopt;
    std::optional<CameraPixelFormat> layout = fromFourcc(format.fmt.pix.pixelformat);
    if (!layout) return std::nullopt;
    return CameraFormat{*layout, {static_cast<int>(format.fmt.pix.width), static_cast<int>(format.fmt.pix.height)}};
}

CameraFormat V4L2Device::setFormat(CameraFormat wanted) {
    bool plainJpeg = false;
    if (wanted.pixelFormat == CameraPixelFormat::mjpeg) {
        v4l2_fmtdesc description{};
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Some drivers name their Motion JPEG stream plain JPEG; ask for it by the name the driver offers.
        bool motionJpeg = false;
        for (; retryingIoctl(fd(), VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
            motionJpeg = motionJpeg || description.pixelformat == V4L2_PIX_FMT_MJPEG;
            plainJpeg = plainJpeg || description.pixelformat == V4L2_PIX_FMT_JPEG;
        }
        plainJpeg = plainJpeg && !motionJpeg;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = static_cast<uint32_t>(wanted.size.width);
    format.fmt.pix.height = static_cast<uint32_t>(wanted.size.height);
    format.fmt.pix.pixelformat = toFourcc(wanted.pixelFormat, plainJpeg);
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (retryingIoctl(fd(), VIDIOC_S_FMT, &format) != 0) fail(info_, "set the format of", errno);
    std::optional<CameraPixelFormat> layout = fromFourcc(format.fmt.pix.pixelformat);
    if (!layout) throw CameraFormatError("camera " + describe(info_) + " refused every picture format we can read");
    return {*layout, {static_cast<int>(format.fmt.pix.width), static_cast<int>(format.fmt.pix.height)}};
}

void V4L2Device::startStreaming() {
    if (streaming_) return;
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (retryingIoctl(fd(), VIDIOC_G_FMT, &format) != 0) fail(info_, "read the format of", errno);
    bytesPerLine_ = static_cast<int>(format.fmt.pix.bytesperline);
    try {
        mapBuffers();
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (retryingIoctl(fd(), VIDIOC_STREAMON, &type) != 0) fail(info_, "start", errno);
    } catch (...) {
        releaseBuffers();
        throw;
    }
    streaming_ = true;
}

void V4L2Device::mapBuffers() {
    v4l2_requestbuffers request{};
    request.count = bufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (retryingIoctl(fd(), VIDIOC_REQBUFS, &request) != 0) fail(info_, "get buffers from", errno);
    if (request.count < 2) throw CameraError("camera " + describe(info_) + " gave too few buffers");
    for (uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (retryingIoctl(fd(), VIDIOC_QUERYBUF, &buffer) != 0) fail(info_, "query a buffer of", errno);
        void* address = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd(), buffer.m.offset);
        if (address == MAP_FAILED) fail(info_, "map a buffer of", errno);
        buffers_.emplace_back(address, buffer.length);
        requeue(index);
    }
}

void V4L2Device::releaseBuffers() noexcept {
    buffers_.clear();
    v4l2_requestbuffers request{};
    request.count = 0;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    retryingIoctl(fd(), VIDIOC_REQBUFS, &request); // nothing more to do when a vanished device refuses
}

void V4L2Device::stopStreaming() {
    if (!fd_) return;
    if (streaming_) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        retryingIoctl(fd(), VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    if (!buffers_.empty()) releaseBuffers();
}

std::optional<V4L2Device::Filled> V4L2Device::dequeue() {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (retryingIoctl(fd(), VIDIOC_DQBUF, &buffer) != 0) {
        if (errno == EAGAIN) return std::nullopt;
        fail(info_, "take a picture from", errno);
    }
    if (buffer.index >= buffers_.size()) throw CameraError("camera " + describe(info_) + " returned a foreign buffer");
    const Mapping& mapping = buffers_[buffer.index];
    Filled filled;
    filled.index = buffer.index;
    filled.image = {mapping.bytes(), std::min<size_t>(buffer.bytesused, mapping.length()), bytesPerLine_};
    filled.damaged = (buffer.flags & V4L2_BUF_FLAG_ERROR) != 0;
    if ((buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC) {
        filled.monotonicNanoseconds =
            int64_t(buffer.timestamp.tv_sec) * 1'000'000'000 + int64_t(buffer.timestamp.tv_usec) * 1'000;
    }
    return filled;
}

void V4L2Device::requeue(uint32_t index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    if (retryingIoctl(fd(), VIDIOC_QBUF, &buffer) != 0) fail(info_, "hand a buffer back to", errno);
}

} // namespace Platform
