#include "app/Popover/PopoverSectionInputs.h"

#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/RoundedBox.h"
#include "app/Common/TogglePill.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace App {
namespace {

// A line 0.5 points high across the whole width it is given.
class HairLine : public QWidget {
public:
    explicit HairLine(QColor color) : color_(color) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRectF(0, 0, width(), 0.5), color_); }

private:
    QColor color_;
};

} // namespace

QWidget* PopoverSectionInputs::sectionLabel(const QString& caption) const {
    QFont font = PMFont::sectionLabel();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    auto* holder = new QWidget();
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 14, 16, 8);
    layout->addWidget(PopoverStyle::label(caption.toUpper(), font, palette.text3, holder));
    layout->addStretch();
    return holder;
}

QWidget* PopoverSectionInputs::rowIcon(const std::string& symbol) const {
    auto* tile = new RoundedBox(7, palette.s2);
    tile->setFixedSize(26, 26);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolLabel(symbol, 13, palette.text2, tile), 0, Qt::AlignCenter);
    return tile;
}

QWidget* PopoverSectionInputs::hairline() const {
    auto* holder = new QWidget();
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addWidget(new HairLine(palette.hair));
    return holder;
}

QWidget* PopoverSectionInputs::modeNote(const QString& text) const {
    auto* holder = new QWidget();
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 0, 16, 4);
    layout->addWidget(PopoverStyle::label(text, PMFont::make(10), palette.text3, holder, true));
    return holder;
}

QWidget* PopoverSectionInputs::switchRow(const std::string& icon, const QString& title, bool isOn,
                                         std::function<void(bool)> action, const QString& objectName) const {
    auto* holder = new QWidget();
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 9, 16, 9);
    layout->setSpacing(11);
    layout->addWidget(rowIcon(icon));
    layout->addWidget(PopoverStyle::label(title, PMFont::rowTitle(), palette.text, holder));
    layout->addStretch();
    auto* pill = new TogglePill(isOn, palette, holder);
    pill->setObjectName(objectName);
    pill->setAccessibleName(title);
    // The pill's own position, not the one it was made with: a new state may have moved it since.
    QObject::connect(pill, &QAbstractButton::clicked, pill, [action, pill] { action(!pill->isOn()); });
    layout->addWidget(pill);
    return holder;
}

} // namespace App
