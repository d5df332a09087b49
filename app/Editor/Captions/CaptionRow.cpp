#include "app/Editor/Captions/CaptionRow.h"

#include "app/Common/PMFont.h"
#include "app/Editor/Common/EditorTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdint>

namespace App {

namespace {

// A reader hears which caption the field holds before its words, which are the field's value and description.
void nameCaptionField(QLineEdit& field, double start, const std::string& text) {
    const QString name = QStringLiteral("Caption at ") + editorPreciseTimeLabel(start);
    const QString description = QString::fromStdString(text);
    // Each setting tells a reader of a change: only a change is set.
    if (field.accessibleName() != name) field.setAccessibleName(name);
    if (field.accessibleDescription() != description) field.setAccessibleDescription(description);
}

} // namespace

std::string CaptionRow::time(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    // Beyond this the whole seconds no longer fit a 64-bit count; such a time is held at the last one that does.
    constexpr double largest = 9.2e18;
    auto whole = std::int64_t(std::min(std::trunc(seconds), largest));
    return QString::asprintf("%lld:%02lld", static_cast<long long>(whole / 60), static_cast<long long>(whole % 60))
        .toStdString();
}

CaptionRow::CaptionRow(double start, const std::string& text, const PMPalette& palette,
                       std::function<void(std::string)> onEdit, QWidget* parent)
    : QWidget(parent), time_(new QLabel(QString::fromStdString(time(start)), this)),
      field_(new QLineEdit(QString::fromStdString(text), this)), text_(text) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    time_->setFont(PMFont::make(11, QFont::Normal, true));
    time_->setFixedWidth(40);
    QPalette labelColours = time_->palette();
    labelColours.setColor(QPalette::WindowText, palette.text3);
    time_->setPalette(labelColours);
    layout->addWidget(time_);

    field_->setObjectName("captionText");
    // A line's start is what one reads first; the field would otherwise show its end, scrolled to the cursor.
    field_->setCursorPosition(0);
    nameCaptionField(*field_, start, text);
    field_->setFont(PMFont::make(12.5, QFont::Normal));
    field_->setFrame(false);
    QPalette fieldColours = field_->palette();
    fieldColours.setColor(QPalette::Base, palette.ctrlBg);
    fieldColours.setColor(QPalette::Text, palette.text);
    field_->setPalette(fieldColours);
    layout->addWidget(field_, 1);
    connect(field_, &QLineEdit::editingFinished, this, [this, onEdit = std::move(onEdit)] {
        std::string edited = field_->text().toStdString();
        if (edited != text_ && onEdit) onEdit(edited);
    });
}

void CaptionRow::setBlock(double start, const std::string& text) {
    time_->setText(QString::fromStdString(time(start)));
    nameCaptionField(*field_, start, text);
    if (text == text_) return;
    text_ = text;
    field_->setText(QString::fromStdString(text));
    // Someone typing keeps the cursor where the new text leaves it; a field at rest shows its line's start.
    if (!field_->hasFocus()) field_->setCursorPosition(0);
}

} // namespace App
