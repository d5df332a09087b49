#pragma once

// The editor timeline's own buttons: "Add clip" and "Add audio" at its top left, the zoom controls at its top right,
// a "+" beside the voice and music rows' tags while those rows show, and over each clip's speed badge (which the
// timeline draws) a button that offers the clip's speeds. They follow the state and the layout each time the
// timeline hands them over; the badges' buttons show only while their clip plays at other than normal speed and its
// badge is in view.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Timeline/TimelineLayout.h"

#include <cstddef>
#include <functional>
#include <vector>

class QAbstractButton;
class QWidget;

namespace App {

class TimelineMenus;
class TimelineZoomControls;

class TimelineControls {
public:
    // The buttons are children of `owner`. `badgeClicked` hears the clip's place in the state's clips, and the badge.
    TimelineControls(QWidget& owner, TimelineMenus& menus, std::function<void(double zoom)> setZoom,
                     std::function<void(std::size_t clip, const QWidget& badge)> badgeClicked,
                     const PMPalette& palette);

    void layout(const TimelineLayout& layout);

private:
    void layoutBadges(const TimelineLayout& layout);

    QWidget& owner_;
    std::function<void(std::size_t, const QWidget&)> badgeClicked_;
    const PMPalette& palette_;
    QAbstractButton* addClip_ = nullptr;
    QAbstractButton* addAudio_ = nullptr;
    TimelineZoomControls* zoomControls_ = nullptr;
    QAbstractButton* addVoice_ = nullptr;
    QAbstractButton* addMusic_ = nullptr;
    // A badge's button and the place in the state's clips of the clip it stands over.
    struct SpeedBadge {
        QWidget* button = nullptr;
        std::size_t clip = 0;
    };
    // As many as badges show, over the badges in view: a timeline of many clips has no more than fit the lane.
    std::vector<SpeedBadge> speedBadges_;
};

} // namespace App
