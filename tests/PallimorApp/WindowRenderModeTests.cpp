#include "app/Modes/WindowRenderMode.h"

#include "tests/support/TempDir.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using App::ColorScheme;
using App::WindowRenderMode;

namespace {

// A 100 × 40 pt view: red in light, blue in dark, so a picture says which scheme built it.
class SwatchView : public QWidget {
public:
    explicit SwatchView(ColorScheme scheme) : scheme_(scheme) { setFixedSize(100, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), scheme_ == ColorScheme::dark ? Qt::blue : Qt::red);
    }

private:
    ColorScheme scheme_;
};

WindowRenderMode::Fixture swatchFixture(std::string name) {
    return {std::move(name), [](ColorScheme scheme) { return std::make_unique<SwatchView>(scheme); }};
}

WindowRenderMode paddedSwatchMode() {
    return {"swatch", WindowRenderMode::Layout::padded(24, QColor(222, 219, 214), QColor(12, 11, 10))};
}

std::vector<std::string> renderArguments(const std::filesystem::path& folder) {
    return {"pallimor", "render-swatch", folder.string()};
}

TEST(WindowRenderMode, WritesEveryFixtureLightThenDarkAtTwicePointSizeOverTheBackdrop) {
    TestSupport::TempDir folder;
    testing::internal::CaptureStdout();
    int status =
        paddedSwatchMode().run(renderArguments(folder.path()), "unused", {swatchFixture("one"), swatchFixture("two")});
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, "rendered 4 swatch screenshots \u2192 " + folder.path().string() + "\n");
    for (const char* name : {"one", "two"}) {
        QImage light(QString::fromStdString((folder / ("swatch-" + std::string(name) + "-light.png")).string()));
        QImage dark(QString::fromStdString((folder / ("swatch-" + std::string(name) + "-dark.png")).string()));
        ASSERT_EQ(light.size(), QSize(296, 176)) << name; // (100 + 2 × 24) × 2 by (40 + 2 × 24) × 2
        ASSERT_EQ(dark.size(), QSize(296, 176)) << name;
        EXPECT_EQ(light.pixelColor(2, 2), QColor(222, 219, 214));
        EXPECT_EQ(dark.pixelColor(2, 2), QColor(12, 11, 10));
        EXPECT_EQ(light.pixelColor(48, 48), QColor(Qt::red)); // the view starts 24 pt = 48 px in
        EXPECT_EQ(dark.pixelColor(295 - 48, 175 - 48), QColor(Qt::blue));
    }
}

TEST(WindowRenderMode, FrameAndWidthFixTheViewSize) {
    auto stretchy = WindowRenderMode::Fixture{"s", [](ColorScheme) {
                                                  auto view = std::make_unique<QWidget>();
                                                  view->setMinimumSize(10, 30);
                                                  return view;
                                              }};
    WindowRenderMode framed{"f", WindowRenderMode::Layout::framed(QSize(940, 640))};
    WindowRenderMode wide{"w", WindowRenderMode::Layout::fixedWidth(600, Qt::white, Qt::black)};
    EXPECT_EQ(QImage::fromData(*framed.render(stretchy, ColorScheme::light)).size(), QSize(1880, 1280));
    EXPECT_EQ(QImage::fromData(*wide.render(stretchy, ColorScheme::light)).width(), 1200);
}

TEST(WindowRenderMode, FailuresAreSaidAndARunThatWroteNothingFails) {
    TestSupport::TempDir folder;
    std::filesystem::path blocked = folder / "file";
    { std::ofstream(blocked) << "x"; }

    // A view that cannot be built is said and not counted; the other one is written, and the run fails.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    WindowRenderMode::Fixture broken{"broken", [](ColorScheme) { return std::unique_ptr<QWidget>(); }};
    int status = paddedSwatchMode().run(renderArguments(folder / "out"), "unused", {broken, swatchFixture("ok")});
    std::string printed = testing::internal::GetCapturedStdout();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, WindowRenderMode::notAllWrittenStatus);
    EXPECT_NE(printed.find("rendered 2 swatch screenshots"), std::string::npos) << printed;
    EXPECT_NE(said.find("failed to render " + (folder / "out" / "swatch-broken-light.png").string() + "\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("swatch-broken-dark.png\n"), std::string::npos) << said;
    EXPECT_NE(said.find("2 of 4 images were not written\n"), std::string::npos) << said;

    // A folder that cannot be made (a file stands in its path): nothing reached the disk, and nothing is counted.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    status = paddedSwatchMode().run(renderArguments(blocked / "out"), "unused", {swatchFixture("ok")});
    printed = testing::internal::GetCapturedStdout();
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, WindowRenderMode::notAllWrittenStatus);
    EXPECT_NE(printed.find("rendered 0 swatch screenshots"), std::string::npos) << printed;
    EXPECT_NE(said.find("cannot create the folder"), std::string::npos) << said;
    EXPECT_NE(said.find("cannot write"), std::string::npos) << said;
}

TEST(WindowRenderMode, FolderIsTheFirstNonOptionArgumentElseTheDefault) {
    std::filesystem::path here = std::filesystem::current_path();
    EXPECT_EQ(WindowRenderMode::outputFolder({"pallimor", "render-popover"}, "build/popover-shots"),
              here / "build/popover-shots");
    EXPECT_EQ(WindowRenderMode::outputFolder({"pallimor", "render-popover", "--live", "a", "b"}, "d"), here / "a");
    EXPECT_EQ(WindowRenderMode::outputFolder({"pallimor", "render-popover", "/tmp/x"}, "d"), "/tmp/x");
}

} // namespace
