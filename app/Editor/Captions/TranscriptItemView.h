#pragma once

// One item of the transcript panel's flow, painted: a word, a pause's length, a removed run struck through, a
// placeholder. A long transcript makes tens of thousands of them, so each is measured once for its content and is
// painted by its paragraph's one repaint.
//
// GUI thread only.

#include "Editor/Captions/TranscriptItem.h"
#include "app/Common/PMPalette.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>

#include <utility>

namespace App {

enum class TranscriptItemLook { word, selectedWord, pause, selectedPause, removed, pending };

class TranscriptItemView : public QWidget {
public:
    TranscriptItemView(QString text, TranscriptItemLook look, const PMPalette& palette, QWidget* parent);

    void setContent(QString text, TranscriptItemLook look);
    // Measured once for each content: every layout pass asks each of tens of thousands of views.
    QSize sizeHint() const override { return hint_; }

    // What an item's view shows: its text and look.
    static std::pair<QString, TranscriptItemLook> content(const Editor::TranscriptItem& item, bool selected);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void takeContent();
    QSize measured() const;

    QString text_;
    TranscriptItemLook look_;
    QFont font_;
    QSize hint_;
    const PMPalette& palette_;
};

} // namespace App
