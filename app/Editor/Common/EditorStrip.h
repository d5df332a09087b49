#pragma once

// What the editor window's two frame strips share, the header bar across the top and the tool rail down the left:
// a strip filled with the surface colour that shows one value state and asks through one actions record. Its
// controls are made once; every later state changes them in place (texts, looks, hints, enabled states, a warning
// shown or hidden), so keyboard focus and a press held on a control outlive any change of the state.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <utility>

namespace App {

template <typename State, typename Actions>
class EditorStrip : public QWidget {
public:
    void setState(State state) {
        if (state == state_) return;
        state_ = std::move(state);
        showState();
    }
    const State& state() const { return state_; }

protected:
    EditorStrip(State state, Actions actions, const PMPalette& palette, QWidget* parent)
        : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), palette_(palette) {}

    // Brings the controls to `state_`; the subclass's constructor makes them, then calls this once.
    virtual void showState() = 0;

    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), palette_.surface); }

    State state_;
    const Actions actions_;
    const PMPalette& palette_;
};

} // namespace App
