/* Preloaded into xdg-desktop-portal-wlr 0.7 by the Wayland test session (scripts/test-env).
 *
 * That portal starts a screencast only once the compositor has offered a DMA-BUF format for the screencopy frame
 * (the `linux_dmabuf` event of zwlr_screencopy_frame_v1 version 3). A headless compositor with the pixman renderer
 * and no GPU offers shared memory only, so the portal waits for ever. This library wraps the listener the portal
 * puts on every screencopy frame and, just before `buffer_done`, reports a DMA-BUF format equal to the
 * shared-memory buffer's. With no DMA-BUF device to allocate from, the portal still hands PipeWire memfd buffers
 * only: the made-up format is never used for a buffer.
 *
 * Build: cc -shared -fPIC -O2 -o xdpw-shm-shim.so xdpw-shm-shim.c -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <string.h>

struct wl_proxy;
const char* wl_proxy_get_class(struct wl_proxy* proxy);

typedef void (*any_event)(void);
typedef void (*buffer_event)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
                             uint32_t stride);
typedef void (*linux_dmabuf_event)(void* data, struct wl_proxy* frame, uint32_t fourcc, uint32_t width,
                                   uint32_t height);
typedef void (*buffer_done_event)(void* data, struct wl_proxy* frame);

/* The events of zwlr_screencopy_frame_v1 version 3, in the order of the protocol. */
enum { buffer, flags, ready, failed, damage, linux_dmabuf, buffer_done, event_count };

/* The portal gives every frame the same static listener; one wrapped copy of it serves them all. */
static const any_event* portal_listener;
static any_event wrapped_listener[event_count];
static uint32_t shm_fourcc, shm_width, shm_height;

/* wl_shm codes are DRM fourccs, except the two oldest formats. */
static uint32_t fourcc_of_shm(uint32_t format) {
    if (format == 0) return 0x34325241u; /* ARGB8888: "AR24" */
    if (format == 1) return 0x34325258u; /* XRGB8888: "XR24" */
    return format;
}

static void on_buffer(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
                      uint32_t stride) {
    shm_fourcc = fourcc_of_shm(format);
    shm_width = width;
    shm_height = height;
    ((buffer_event)portal_listener[buffer])(data, frame, format, width, height, stride);
}

static void on_buffer_done(void* data, struct wl_proxy* frame) {
    if (shm_fourcc != 0)
        ((linux_dmabuf_event)portal_listener[linux_dmabuf])(data, frame, shm_fourcc, shm_width, shm_height);
    ((buffer_done_event)portal_listener[buffer_done])(data, frame);
}

int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data) {
    typedef int (*add_listener)(struct wl_proxy*, void (**)(void), void*);
    static add_listener next;
    if (next == NULL) next = (add_listener)dlsym(RTLD_NEXT, "wl_proxy_add_listener");
    const char* interface = wl_proxy_get_class(proxy);
    if (interface != NULL && strcmp(interface, "zwlr_screencopy_frame_v1") == 0) {
        if (portal_listener != (const any_event*)implementation) {
            portal_listener = (const any_event*)implementation;
            memcpy(wrapped_listener, implementation, sizeof wrapped_listener);
            wrapped_listener[buffer] = (any_event)on_buffer;
            wrapped_listener[buffer_done] = (any_event)on_buffer_done;
        }
        implementation = wrapped_listener;
    }
    return next(proxy, implementation, data);
}
