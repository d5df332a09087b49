#pragma once

// Everything the library's views can ask for, as one record of callbacks: the only way from a view to the
// library model. The views call the fields and get nothing back; the model answers by publishing a new state.
// Main thread.

#include "app/Library/ProjectLibraryViewState.h"

#include <QRectF>

#include <functional>
#include <string>

namespace App {

struct ProjectLibraryActions {
    std::function<void(const std::string& id)> open;
    std::function<void(const std::string& id)> deleteProject; // asks first
    std::function<void(const std::string& id)> copyLink;
    std::function<void(const std::string& id, const std::string& title)> rename;
    std::function<void(const std::string& id)> exportProject; // asks where
    // The pressed button's frame in the window content's coordinates (origin top-left, y down).
    std::function<void(const QRectF& button)> newRecording;
    std::function<void(const std::string& text)> setSearch;
    std::function<void(LibrarySort sort)> setSort;
    std::function<void(const std::string& id)> openToastProject;
    std::function<void()> manageStorage;
    std::function<void()> dismissToast;

    // Every field set and doing nothing: what a still image of the window is drawn with.
    static ProjectLibraryActions none();
};

} // namespace App
