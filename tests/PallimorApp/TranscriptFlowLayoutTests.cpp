#include "app/Editor/Captions/TranscriptFlowLayout.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using App::TranscriptFlow;
using App::TranscriptFlowLayout;

namespace {

std::vector<TranscriptFlow::Subview> labelSizes(const std::vector<QLabel*>& labels) {
    std::vector<TranscriptFlow::Subview> sizes;
    for (auto* label : labels) {
        sizes.push_back([hint = QSizeF(label->sizeHint())](std::optional<double> width) {
            return width ? QSizeF(*width, hint.height()) : hint;
        });
    }
    return sizes;
}

// The layout keeps what it measured and arranged between passes; after every change its frames and height must be
// those of the whole flow arranged anew from the labels as they are now.
struct FlowHost {
    const TranscriptFlow flow{.spacing = 2, .lineSpacing = 6};
    QWidget host;
    TranscriptFlowLayout* layout = new TranscriptFlowLayout(flow, &host);
    std::vector<QLabel*> labels;

    void append(int count) {
        for (int i = 0; i < count; ++i) {
            labels.push_back(new QLabel(QString("w%1").arg(QString(labels.size() % 7 + 1, QLatin1Char('o'))), &host));
            layout->addWidget(labels.back());
            labels.back()->show();
        }
    }
    void expectFresh(const char* step) {
        layout->activate();
        const int width = host.width();
        std::vector<QRect> expected;
        for (const auto& placed : flow.place(QRectF(0, 0, width, 0), labelSizes(labels)))
            expected.push_back(placed.frame.toRect());
        std::vector<QRect> shown;
        for (auto* label : labels) shown.push_back(label->geometry());
        EXPECT_EQ(shown, expected) << step;
        EXPECT_EQ(layout->heightForWidth(width),
                  static_cast<int>(std::ceil(flow.sizeThatFits(width, labelSizes(labels)).height())))
            << step;
    }
};

TEST(TranscriptFlowLayout, KeepsItsFramesThoseOfTheWholeFlowAsItemsComeChangeAndGo) {
    FlowHost flow;
    flow.host.resize(120, 400);
    flow.host.show();
    flow.append(12);
    flow.expectFresh("first batch");
    flow.append(30);
    flow.expectFresh("a second batch");
    flow.labels[5]->setText("a much longer word");
    flow.expectFresh("an item within grew");
    delete flow.labels.back();
    flow.labels.pop_back();
    flow.expectFresh("the last removed");
    delete flow.labels[3];
    flow.labels.erase(flow.labels.begin() + 3);
    flow.expectFresh("one within removed");
    flow.host.resize(200, 400);
    flow.expectFresh("wider");
    flow.labels[1]->setText("x");
    flow.expectFresh("an item shrank at the wider width");
    flow.host.resize(120, 400);
    flow.expectFresh("back to the width asked before, whose rows were made before the change");
    flow.append(3);
    flow.host.resize(200, 400);
    flow.expectFresh("the other width after a batch");
}

} // namespace
