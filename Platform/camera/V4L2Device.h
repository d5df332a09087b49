#pragma once

#include "Platform/camera/CameraFormat.h"
#include "Platform/camera/CameraFrameConverter.h"
#include "Platform/files/FileWriting.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// A video device that can capture. `id` is the device's stable name from /dev/v4l/by-id when udev made one (it
// survives re-plugging and reboots), else its node path; `name` is what the driver calls the camera.
struct CameraDeviceInfo {
    std::string id;
    std::string name;
    std::filesystem::path path;
    bool operator==(const CameraDeviceInfo&) const = default;
};

// The capture devices under `devFolder` ("/dev" outside tests), in the order of their node numbers. Opens each
// node briefly to ask what it can do; blocks for that long. Never fails: an unreadable node is not listed.
std::vector<CameraDeviceInfo> listCameraDevices(const std::filesystem::path& devFolder = "/dev");

// False when video nodes exist and every one of them refuses us for lack of permission (the user is not in the
// group that owns the cameras); true otherwise, including when there is no camera at all.
bool cameraAccessAllowed(const std::filesystem::path& devFolder = "/dev");

// One opened V4L2 capture device with memory-mapped streaming. Not thread-safe: the camera that owns it
// configures it on its owner's thread and streams from it on its stream thread, never both at once.
// Every failing call throws CameraError naming the device and the system's reason; its `deviceLost()` tells
// whether the device went away.
class V4L2Device {
public:
    static V4L2Device open(const CameraDeviceInfo& device);
    V4L2Device(V4L2Device&&) noexcept;
    V4L2Device& operator=(V4L2Device&&) noexcept;
    ~V4L2Device();

    const CameraDeviceInfo& info() const { return info_; }
    int fd() const { return fd_.get(); }
    // The layouts and sizes the device offers that we can convert.
    const std::vector<CameraFormatOffer>& offers() const { return offers_; }
    // The format the device is set to now; nothing when its layout is not one we convert.
    std::optional<CameraFormat> activeFormat() const;
    // Sets the format; the driver may adjust the size, so the result is what it took. Not while streaming.
    CameraFormat setFormat(CameraFormat format);

    void startStreaming();
    void stopStreaming(); // never throws; safe when not streaming
    bool isStreaming() const { return streaming_; }

    // One filled buffer, to be handed back with `requeue` once its picture has been converted.
    struct Filled {
        uint32_t index = 0;
        CameraImage image;
        std::optional<int64_t> monotonicNanoseconds; // when the driver stamps with CLOCK_MONOTONIC
        bool damaged = false;                        // the driver flagged the picture as corrupted
    };
    // Nothing when no buffer is ready (the device is opened non-blocking; wait on `fd()` first).
    std::optional<Filled> dequeue();
    void requeue(uint32_t index);

private:
    class Mapping {
    public:
        Mapping(void* address, size_t length) : address_(address), length_(length) {}
        Mapping(Mapping&& other) noexcept;
        Mapping& operator=(Mapping&&) = delete;
        Mapping(const Mapping&) = delete;
        ~Mapping();
        const uint8_t* bytes() const { return static_cast<const uint8_t*>(address_); }
        size_t length() const { return length_; }

    private:
        void* address_;
        size_t length_;
    };

    V4L2Device(CameraDeviceInfo info, UniqueFd fd);
    void readOffers();
    void mapBuffers();
    void releaseBuffers() noexcept;

    CameraDeviceInfo info_;
    UniqueFd fd_;
    std::vector<CameraFormatOffer> offers_;
    int bytesPerLine_ = 0;
    std::vector<Mapping> buffers_;
    bool streaming_ = false;
};

} // namespace Platform
