#pragma once

// The recording popover as the application shows it: a `PopoverView` bound to the popover model. Its controls
// call the model (or the owner's hooks for Settings and the library), and every state the model publishes, and
// every change of the desktop's colour scheme, redraws it. The record shortcut works while it shows, as it does
// everywhere else.
//
// GUI thread only.

#include "app/Common/WindowFactories.h"
#include "app/Popover/PopoverActions.h"

#include <QWidget>

namespace App {

class Appearance;
class PopoverModel;
class PopoverView;

class PopoverContent : public QWidget {
public:
    PopoverContent(PopoverModel& model, PopoverHooks hooks, QWidget* parent = nullptr);

    // The callbacks the popover's controls call on `model` and `hooks`.
    static PopoverActions actions(PopoverModel& model, PopoverHooks hooks);
    // The factory the application hands the menu-bar controller: the bound popover for the recorder model.
    static QWidget* make(RecorderControl& recorder, PopoverHooks hooks);

    PopoverView* view() const { return view_; }

private:
    void followRecordShortcut(PopoverModel& model);

    Appearance* appearance_;
    PopoverView* view_;
};

} // namespace App
