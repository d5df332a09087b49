#include "Platform/x11/X11Connection.h"

#include "Platform/x11/X11Reply.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace Platform {
namespace {

std::string effectiveDisplayName(const std::string& requested) {
    if (!requested.empty()) return requested;
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment ? fromEnvironment : "";
}

} // namespace

X11Connection::X11Connection(const std::string& displayName) : displayName_(effectiveDisplayName(displayName)) {
    if (displayName_.empty()) throw X11Error("no X display: DISPLAY is not set (Pallimor records X11 sessions only)");
    int screenNumber = 0;
    connection_ = xcb_connect(displayName_.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        throw X11Error("cannot connect to the X display " + displayName_);
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        throw X11Error("the X display " + displayName_ + " has no screen");
    }
    root_ = screens.data->root;
}

X11Connection::~X11Connection() {
    if (connection_) xcb_disconnect(connection_);
}

std::shared_ptr<X11Connection> X11Connection::shared() {
    static std::mutex lock;
    static std::shared_ptr<X11Connection> connection;
    std::lock_guard guard(lock);
    // A server that went away breaks the connection only once it is used: a round trip finds out first, so a
    // query after the display restarted opens a new connection instead of failing.
    if (connection && !connection->hasFailed())
        x11Reply(connection->get(), xcb_get_input_focus_reply, xcb_get_input_focus(connection->get()));
    if (!connection || connection->hasFailed()) connection = std::make_shared<X11Connection>();
    return connection;
}

bool X11Connection::hasFailed() const { return xcb_connection_has_error(connection_) != 0; }

void X11Connection::throwIfFailed(const char* what) const {
    if (hasFailed())
        throw X11Error(std::string(what) + ": the connection to the X display " + displayName_ + " is broken");
}

uint32_t X11Connection::atom(const std::string& name) {
    {
        std::lock_guard guard(atomsLock_);
        if (auto found = atoms_.find(name); found != atoms_.end()) return found->second;
    }
    auto cookie = xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.data());
    auto reply = x11Reply(connection_, xcb_intern_atom_reply, cookie);
    if (!reply) return 0;
    std::lock_guard guard(atomsLock_);
    atoms_[name] = reply->atom;
    return reply->atom;
}

std::string X11Connection::atomName(uint32_t atom) {
    {
        std::lock_guard guard(atomsLock_);
        if (auto found = atomNames_.find(atom); found != atomNames_.end()) return found->second;
    }
    auto reply = x11Reply(connection_, xcb_get_atom_name_reply, xcb_get_atom_name(connection_, atom));
    if (!reply) return {};
    std::string name(xcb_get_atom_name_name(reply.get()), size_t(xcb_get_atom_name_name_length(reply.get())));
    std::lock_guard guard(atomsLock_);
    atomNames_[atom] = name;
    return name;
}

uint32_t X11Connection::topLevelAncestor(uint32_t window) {
    for (int depth = 0; depth < 64; ++depth) {
        auto tree = x11Reply(connection_, xcb_query_tree_reply, xcb_query_tree(connection_, window));
        if (!tree) return 0;
        if (tree->parent == tree->root || tree->parent == XCB_NONE) return window;
        window = tree->parent;
    }
    return 0;
}

} // namespace Platform
