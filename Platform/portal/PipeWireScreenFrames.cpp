#include "Platform/portal/PipeWireScreenFrames.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace Platform {

namespace {

// The pointer's picture is not used (the editor draws its own), but a stream that sends cursor metadata needs room
// for it: a 64 × 64 bitmap of 4-byte pixels.
constexpr uint32_t cursorMetaSize = sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + 64 * 64 * 4;

bool swapsRedAndBlue(spa_video_format format) {
    return format == SPA_VIDEO_FORMAT_RGBx || format == SPA_VIDEO_FORMAT_RGBA;
}

void initPipeWire() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

} // namespace

struct PipeWireScreenFrames::Impl {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook coreListener{};
    spa_hook streamListener{};
    spa_video_info_raw format{};

    mutable std::mutex mutex; // guards everything below
    std::condition_variable changed;
    std::optional<Size> size;
    std::optional<PixelBuffer> newest;
    bool newestTaken = true;
    int64_t pictures = 0;
    std::optional<Pointer> pointerPlace;
    std::optional<std::string> failure;

    ~Impl() { close(); }

    void open(UniqueFd remote, uint32_t node) {
        initPipeWire();
        loop = pw_thread_loop_new("pallimor-screencast", nullptr);
        if (!loop) throw PipeWireStreamError("PipeWire could not make its thread");
        context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
        if (!context) throw PipeWireStreamError("PipeWire could not make its context");
        if (pw_thread_loop_start(loop) < 0) throw PipeWireStreamError("PipeWire could not start its thread");
        pw_thread_loop_lock(loop);
        try {
            connect(std::move(remote), node);
        } catch (...) {
            pw_thread_loop_unlock(loop);
            throw;
        }
        pw_thread_loop_unlock(loop);
    }

    // On the loop, locked.
    void connect(UniqueFd remote, uint32_t node) {
        // The core owns the descriptor from here, even when it fails.
        core = pw_context_connect_fd(context, remote.release(), nullptr, 0);
        if (!core) throw PipeWireStreamError("the screen sharing's PipeWire connection was refused");
        static const pw_core_events coreEvents = [] {
            pw_core_events events{};
            events.version = PW_VERSION_CORE_EVENTS;
            events.error = [](void* data, uint32_t id, int, int, const char* message) {
                if (id == PW_ID_CORE) static_cast<Impl*>(data)->fail(std::string("PipeWire: ") + message);
            };
            return events;
        }();
        pw_core_add_listener(core, &coreListener, &coreEvents, this);
        stream = pw_stream_new(core, "Pallimor screen",
                               pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                 PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        if (!stream) throw PipeWireStreamError("PipeWire could not make the screen stream");
        static const pw_stream_events streamEvents = [] {
            pw_stream_events events{};
            events.version = PW_VERSION_STREAM_EVENTS;
            events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
                if (state == PW_STREAM_STATE_ERROR)
                    static_cast<Impl*>(data)->fail(std::string("the screen stream failed: ") +
                                                   (error ? error : "no reason given"));
                else if (state == PW_STREAM_STATE_UNCONNECTED)
                    static_cast<Impl*>(data)->fail("the desktop ended the screen sharing");
            };
            events.param_changed = [](void* data, uint32_t id, const spa_pod* param) {
                static_cast<Impl*>(data)->paramChanged(id, param);
            };
            events.process = [](void* data) { static_cast<Impl*>(data)->process(); };
            return events;
        }();
        pw_stream_add_listener(stream, &streamListener, &streamEvents, this);

        uint8_t storage[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
        spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080), minSize = SPA_RECTANGLE(1, 1),
                      maxSize = SPA_RECTANGLE(16384, 16384);
        spa_fraction defaultRate = SPA_FRACTION(30, 1), minRate = SPA_FRACTION(0, 1), maxRate = SPA_FRACTION(1000, 1);
        // No modifiers are offered: a server hands DMA-BUFs of a known layout only when asked with them, so these
        // formats come in shared memory (or in linear DMA-BUFs that can be mapped).
        const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                   SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)))};
        if (pw_stream_connect(stream, PW_DIRECTION_INPUT, node,
                              pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1) < 0)
            throw PipeWireStreamError("the screen stream could not be connected");
    }

    // On the loop.
    void paramChanged(uint32_t id, const spa_pod* param) {
        if (!param || id != SPA_PARAM_Format) return;
        spa_video_info_raw info{};
        uint32_t mediaType = 0, mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
            mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0)
            return;
        format = info;
        const int width = int(info.size.width), height = int(info.size.height);
        // Buffers of the frame's size in memory that can be mapped, with room for the pointer beside them.
        uint8_t storage[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
        const spa_pod* params[] = {
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
                SPA_POD_CHOICE_RANGE_Int(8, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
                SPA_PARAM_BUFFERS_dataType,
                SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_DmaBuf)))),
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
                SPA_PARAM_META_size,
                SPA_POD_CHOICE_RANGE_Int(cursorMetaSize, sizeof(spa_meta_cursor), cursorMetaSize))),
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                SPA_POD_Id(SPA_META_VideoCrop), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region)))),
        };
        pw_stream_update_params(stream, params, 3);
        std::lock_guard lock(mutex);
        if (width > 0 && height > 0) size = Size{width, height};
        changed.notify_all();
    }

    // On the loop: the newest of the buffers waiting is kept, the others go back at once.
    void process() {
        pw_buffer* newestBuffer = nullptr;
        while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream)) {
            notePointer(buffer->buffer);
            if (newestBuffer) pw_stream_queue_buffer(stream, newestBuffer);
            newestBuffer = buffer;
        }
        if (!newestBuffer) return;
        std::optional<PixelBuffer> picture = copyPicture(newestBuffer->buffer);
        pw_stream_queue_buffer(stream, newestBuffer);
        if (!picture) return;
        std::lock_guard lock(mutex);
        newest = std::move(picture);
        newestTaken = false;
        ++pictures;
        changed.notify_all();
    }

    void notePointer(spa_buffer* buffer) {
        auto* cursor =
            static_cast<spa_meta_cursor*>(spa_buffer_find_meta_data(buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
        if (!cursor) return;
        std::lock_guard lock(mutex);
        if (!spa_meta_cursor_is_valid(cursor)) {
            return; // an id of 0 leaves the pointer where it was
        }
        pointerPlace = Pointer{cursor->position.x + cursor->hotspot.x, cursor->position.y + cursor->hotspot.y};
    }

    // A copy of the buffer's picture in BGRA; nullopt for a buffer that carries none (a pointer move alone, a
    // corrupted or unmappable buffer).
    std::optional<PixelBuffer> copyPicture(spa_buffer* buffer) {
        if (buffer->n_datas < 1) return std::nullopt;
        const spa_data& data = buffer->datas[0];
        if (!data.data || !data.chunk || data.chunk->size == 0 || (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED))
            return std::nullopt;
        const int width = int(format.size.width), height = int(format.size.height);
        const int stride = data.chunk->stride > 0 ? data.chunk->stride : width * 4;
        if (width <= 0 || height <= 0 || stride < width * 4) return std::nullopt;
        // What of the picture is shown: a window's stream may carry it inside a larger buffer.
        int left = 0, top = 0, shownWidth = width, shownHeight = height;
        if (auto* crop = static_cast<spa_meta_region*>(
                spa_buffer_find_meta_data(buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
            crop && spa_meta_region_is_valid(crop)) {
            left = std::clamp(crop->region.position.x, 0, width - 1);
            top = std::clamp(crop->region.position.y, 0, height - 1);
            shownWidth = std::min(int(crop->region.size.width), width - left);
            shownHeight = std::min(int(crop->region.size.height), height - top);
        }
        const uint64_t needed = uint64_t(data.chunk->offset) + uint64_t(stride) * uint64_t(top + shownHeight);
        if (needed > data.maxsize) return std::nullopt;
        const auto* source = static_cast<const uint8_t*>(data.data) + data.chunk->offset;
        PixelBuffer picture = PixelBuffer::allocate(shownWidth, shownHeight);
        const bool swap = swapsRedAndBlue(format.format);
        for (int y = 0; y < shownHeight; ++y) {
            const uint8_t* row = source + std::size_t(top + y) * stride + std::size_t(left) * 4;
            uint8_t* target = picture.row(y);
            if (!swap) {
                std::memcpy(target, row, std::size_t(shownWidth) * 4);
                continue;
            }
            for (int x = 0; x < shownWidth; ++x) {
                target[4 * x] = row[4 * x + 2];
                target[4 * x + 1] = row[4 * x + 1];
                target[4 * x + 2] = row[4 * x];
                target[4 * x + 3] = row[4 * x + 3];
            }
        }
        return picture;
    }

    void fail(std::string message) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::move(message);
        changed.notify_all();
    }

    void close() {
        if (loop) pw_thread_loop_stop(loop);
        if (stream) pw_stream_destroy(stream);
        if (core) pw_core_disconnect(core);
        if (context) pw_context_destroy(context);
        if (loop) pw_thread_loop_destroy(loop);
        stream = nullptr;
        core = nullptr;
        context = nullptr;
        loop = nullptr;
    }
};

PipeWireScreenFrames::PipeWireScreenFrames(UniqueFd remote, uint32_t node) : impl_(std::make_unique<Impl>()) {
    impl_->open(std::move(remote), node);
}

PipeWireScreenFrames::~PipeWireScreenFrames() = default;

std::optional<PipeWireScreenFrames::Size> PipeWireScreenFrames::waitForSize(std::chrono::milliseconds limit) {
    std::unique_lock lock(impl_->mutex);
    impl_->changed.wait_for(lock, limit, [this] { return impl_->size || impl_->failure; });
    return impl_->size;
}

bool PipeWireScreenFrames::waitForPicture(std::chrono::milliseconds limit) {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [this] { return impl_->pictures > 0 || impl_->failure; }) &&
           impl_->pictures > 0;
}

std::optional<PixelBuffer> PipeWireScreenFrames::takeNewPicture() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->newestTaken) return std::nullopt;
    impl_->newestTaken = true;
    return impl_->newest;
}

std::optional<PipeWireScreenFrames::Pointer> PipeWireScreenFrames::pointer() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->pointerPlace;
}

std::optional<std::string> PipeWireScreenFrames::failure() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->failure;
}

int64_t PipeWireScreenFrames::pictureCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->pictures;
}

} // namespace Platform
