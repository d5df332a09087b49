#include "app/Settings/ShortcutRecorder.h"

#include "app/Common/PMFont.h"
#include "app/Settings/SettingsControls.h"
#include "app/System/GlobalShortcuts.h"
#include "app/System/ShortcutText.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace App {

namespace {

bool isModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr || key == Qt::Key_CapsLock ||
           key == Qt::Key_NumLock;
}

} // namespace

ShortcutRecorder::ShortcutRecorder(GlobalShortcuts& shortcuts, std::string name, const PMPalette& palette,
                                   std::function<void(std::optional<QKeySequence>)> changed, QWidget* parent)
    : QAbstractButton(parent), shortcuts_(shortcuts), name_(std::move(name)), palette_(palette),
      changed_(std::move(changed)) {
    setObjectName(QStringLiteral("shortcutRecorder"));
    setAccessibleName(QStringLiteral("Global shortcut"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    showText();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (recording_)
            stopRecording();
        else
            startRecording();
    });
}

void ShortcutRecorder::showText() {
    setText(shownText());
    // The name stays "Global shortcut" so that it is found by it; the shortcut itself is what it describes.
    setAccessibleDescription(text());
}

QString ShortcutRecorder::shownText() const {
    if (recording_) return QStringLiteral("Type shortcut\u2026");
    std::optional<QKeySequence> stored = shortcuts_.shortcut(name_);
    return stored ? ShortcutText::text(*stored) : QStringLiteral("Not set");
}

QSize ShortcutRecorder::sizeHint() const {
    QFontMetrics metrics(PMFont::make(13, QFont::Normal, true));
    int width =
        std::max(metrics.horizontalAdvance(QStringLiteral("Type shortcut\u2026")), metrics.horizontalAdvance(text()));
    return {width + 24, metrics.height() + 10};
}

void ShortcutRecorder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.fillPath(shape, palette_.surface);
    painter.strokePath(shape, QPen(recording_ || hasFocus() ? palette_.accent : palette_.border, 1));
    painter.setFont(PMFont::make(13, QFont::Normal, true));
    painter.setPen(recording_ ? palette_.text3 : palette_.text);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void ShortcutRecorder::startRecording() {
    recording_ = true;
    showText();
    setFocus(Qt::MouseFocusReason);
    grabKeyboard();
    update();
}

void ShortcutRecorder::stopRecording() {
    recording_ = false;
    releaseKeyboard();
    showText();
    update();
}

void ShortcutRecorder::store(std::optional<QKeySequence> shortcut) {
    stopRecording();
    shortcuts_.setShortcut(name_, shortcut);
    showText();
    changed_(shortcut);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    if (!recording_) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
            startRecording();
            return;
        }
        QAbstractButton::keyPressEvent(event);
        return;
    }
    int key = event->key();
    Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (isModifierKey(key) || key == Qt::Key_unknown) return; // wait for the key the modifiers go with
    if (modifiers == Qt::NoModifier) {
        if (key == Qt::Key_Escape) stopRecording();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) store(std::nullopt);
        return; // a plain key would take that key from every application
    }
    // A system-wide shortcut of Shift alone would take a capital letter from every application.
    if (modifiers == Qt::ShiftModifier) return;
    // Shift changes the key Qt reports on some layouts ("%" for Shift-5); the shortcut keeps the unshifted key.
    if (key >= Qt::Key_Exclam && key <= Qt::Key_AsciiTilde && event->nativeVirtualKey() != 0) {
        quint32 native = event->nativeVirtualKey();
        if (native >= 'a' && native <= 'z') key = Qt::Key_A + static_cast<int>(native - 'a');
        if (native >= '0' && native <= '9') key = Qt::Key_0 + static_cast<int>(native - '0');
    }
    store(QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))));
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    if (recording_) stopRecording();
    QAbstractButton::focusOutEvent(event);
}

} // namespace App
