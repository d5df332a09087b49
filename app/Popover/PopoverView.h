#pragma once

// The recording popover's panel, 340 points wide and as high as its content: the banner, then either the
// permission checklist or the capture section with the record button, then the bottom bar; `bg` behind it all,
// rounded 12 with a `popBorder` edge. It is a function of a `PopoverViewState`, a `PopoverActions` record and the
// colour scheme: a new state of the same shape changes the values of its widgets in place (`PopoverValueChange`
// says which), any other state or scheme rebuilds it, and it holds nothing of the model.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Popover/PopoverActions.h"
#include "app/Popover/PopoverViewState.h"

#include <QPointer>
#include <QWidget>

namespace App {

class MeterView;

class PopoverView : public QWidget {
    Q_OBJECT

public:
    PopoverView(PopoverViewState state, PopoverActions actions, ColorScheme scheme, QWidget* parent = nullptr);

    const PopoverViewState& state() const { return state_; }
    void setState(PopoverViewState state);
    void setScheme(ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* banner() const;
    QWidget* neutralBanner(const PopoverViewState::Banner::Updating& updating) const;
    QWidget* alertBanner(const QString& title, const QString& message, bool withStorageButton) const;
    QWidget* recordButton() const;
    QWidget* bottomBar() const;
    QWidget* footerButton(const QString& title, const std::string& symbol, std::function<void()> action,
                          const QString& objectName) const;
    // A rebuild while the microphone menu is open would close it under the user: it waits for the menu.
    bool menuOpen() const;

    PopoverViewState state_;
    PopoverActions actions_;
    ColorScheme scheme_;
    QPointer<QWidget> body_;
    MeterView* meter_ = nullptr;
    bool rebuildPending_ = false;
};

} // namespace App
