#pragma once

// The size of a picture a decoder did not make. A decoder whose context has a pixel limit (`max_pixels`) refuses a
// picture of more pixels before it makes anything of that size, and tells how large it was only in the line it logs
// ("Picture size 16000x16000 exceeds specified max pixel count …"): a RefusedPicture placed on the decoder keeps that
// size, whichever of the decoder's threads logged it (the library's frame threads work on copies of the decoder's
// context that share its `opaque` pointer, which the RefusedPicture takes for itself). Placed to refuse every
// picture, it makes the decoder stop where it would make one, keeping its size: for a reader that wants to know how
// large a picture is without making it.
//
// The library's lines reach it through the media library's log handler (see prepareMediaLibrary). The decoder is freed
// before its RefusedPicture; a line logged after that is dropped. Safe from any thread.

#include <QSize>

#include <cstdarg>
#include <optional>

struct AVCodecContext;
struct AVFrame;

namespace Platform::libav {

class RefusedPicture {
public:
    enum class Pictures {
        made,    // the decoder makes the pictures its limit allows
        refused, // it makes none
    };

    // `decoder` is allocated and not yet opened.
    explicit RefusedPicture(AVCodecContext& decoder, Pictures pictures = Pictures::made);
    ~RefusedPicture();
    RefusedPicture(const RefusedPicture&) = delete;
    RefusedPicture& operator=(const RefusedPicture&) = delete;

    // The first picture the decoder did not make, at the size it shows at; none while it made every one.
    std::optional<QSize> size() const;

    // The library's log handler hands every line here, before it formats it.
    static void notice(void* logContext, const char* format, va_list arguments);

private:
    static int refuse(AVCodecContext* decoder, AVFrame* frame, int flags);
    static void keep(const AVCodecContext& decoder, QSize size);

    std::optional<QSize> size_; // guarded by the registry's lock
};

} // namespace Platform::libav
