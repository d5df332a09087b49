#pragma once

// One caption block of the captions tab: its start time and its text, which the user can retype. A finished
// edit (Return or leaving the field) hands the new text to `onEdit` when it differs.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QWidget>

#include <functional>
#include <string>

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

private:
    QLineEdit* field_;
};

} // namespace App
