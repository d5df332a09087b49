#pragma once

// One caption block of the captions tab: its start time and its text, which the user can retype. A finished
// edit (Return or leaving the field) hands the new text to `onEdit` when it differs from the block's text. A screen
// reader hears the field as "Caption at 0:02.3" (the block's start in tenths), its text as the field's value and
// description.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace App {

class CaptionRow : public QWidget {
    Q_OBJECT

public:
    CaptionRow(double start, const std::string& text, const PMPalette& palette, std::function<void(std::string)> onEdit,
               QWidget* parent = nullptr);

    // "m:ss" of whole seconds, truncated; minutes never wrap into hours. A negative time, or one that is not a
    // number, reads "0:00".
    static std::string time(double seconds);

    // Shows another start and text of the block. The field takes the text only when the block's text changed, so
    // what is being typed stays while other values move.
    void setBlock(double start, const std::string& text);

private:
    QLabel* time_;
    QLineEdit* field_;
    std::string text_;
};

} // namespace App
