// Six looks rendered at 1280 × 720 and compared with the pictures committed under tests/fixtures/compositor, which
// a person can open to see what the compositor draws. After a deliberate change of the drawing, run the suite
// with PALLIMOR_UPDATE_GOLDENS=1 to write the pictures anew, look at them, and commit them.

#include "CompositorTestSupport.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <functional>

using namespace Editor;
using namespace CompositorTest;

namespace {

const QSize goldenSize{1280, 720};
const QSize screenSize{1920, 1080};

QString goldenPath(const std::string& name) {
    return QString::fromStdString((TestSupport::fixturesFolder() / "compositor" / (name + ".png")).string());
}

GradientPreset gradient(const std::string& id) {
    for (const auto& preset : BackgroundPresets::gradients())
        if (preset.id == id) return preset;
    return BackgroundPresets::gradients().front();
}

struct Look {
    std::string name;
    std::function<VideoBackgroundCompositionInstruction::Fields()> fields;
    double seconds = 1.1;
    bool facecam = false;
};

std::vector<Look> looks() {
    return {
        {"solid",
         [] {
             auto f = fields(defaultLook(BackgroundStyle::solid(SerializableColor::fromHex("#1F6F5A", 1))), goldenSize,
                             screenSize);
             f.styling.paddingRatio = 0.08;
             return f;
         }},
        {"gradient",
         [] {
             auto f = fields(defaultLook(BackgroundStyle::gradient(gradient("sunrise"))), goldenSize, screenSize);
             f.styling.backgroundBlurRatio = 0.02;
             f.styling.inset = {0.08, SerializableColor::fromHex("#F4EEE4", 1), 1, {0.3, 0.7}};
             return f;
         }},
        {"wallpaper", [] { return fields(defaultLook(), goldenSize, screenSize); }},
        {"transparent-shadow",
         [] {
             auto f = fields(defaultLook(BackgroundStyle::transparent()), goldenSize, screenSize);
             f.styling.paddingRatio = 0.1;
             f.styling.shadowIntensity = 1;
             f.cropRect = {0, 0, 1280, 1080};
             return f;
         }},
        {"facecam-circle",
         [] {
             auto f = fields(defaultLook(BackgroundStyle::gradient(gradient("deep-teal"))), goldenSize, screenSize);
             FacecamSettings settings;
             settings.size = 30;
             withFacecam(f, settings);
             return f;
         },
         1.1, true},
        {"zoom-pointer",
         [] {
             auto f = fields(defaultLook(), goldenSize, screenSize);
             f.cursorTrack = restingPointer(screenSize, {1300, 500});
             f.cursorSettings = visiblePointer();
             f.cursorSettings.size = 1.5;
             TimelineZoomRegion zoom;
             zoom.span = {0, 6};
             zoom.depth = 1.8;
             zoom.focusX = 0.65;
             zoom.focusY = 0.45;
             withZoom(f, zoom);
             return f;
         },
         1.1, true},
    };
}

} // namespace

TEST(CompositorGolden, SixLooksMatchTheirCommittedPictures) {
    bool update = std::getenv("PALLIMOR_UPDATE_GOLDENS") != nullptr;
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen(screenSize);
    QImage camera = syntheticCamera({640, 480});
    for (const auto& look : looks()) {
        SCOPED_TRACE(look.name);
        QImage frame = render(compositor, look.fields(), screen, look.seconds, look.facecam ? &camera : nullptr);
        if (update) {
            QDir().mkpath(QString::fromStdString((TestSupport::fixturesFolder() / "compositor").string()));
            ASSERT_TRUE(frame.convertToFormat(QImage::Format_ARGB32).save(goldenPath(look.name), "PNG"));
            continue;
        }
        QImage golden(goldenPath(look.name));
        ASSERT_FALSE(golden.isNull()) << "missing " << goldenPath(look.name).toStdString();
        EXPECT_EQ(golden.size(), goldenSize);
        // Small differences of rounding (another CPU's Qt paths) pass; a moved or recoloured layer does not.
        EXPECT_LE(maxDifference(frame, golden), 24);
        EXPECT_GE(psnr(frame, golden), 45);
    }
}
