#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Look/BackgroundPresets.h"
#include "tests/support/BlockOn.h"

#include "CoordinatorTestMedia.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Editor;
namespace fs = std::filesystem;

namespace {

struct Announced {
    explicit Announced(EditorCoordinator& coordinator) {
        QObject::connect(&coordinator, &EditorCoordinator::objectWillChange, &coordinator, [this] { ++count; });
    }
    int count = 0;
};

} // namespace

TEST(EditorCoordinatorLook, CursorSettingsFallBackInsteadOfFailing) {
    EditorCoordinator coordinator;
    Announced announced(coordinator);
    EXPECT_FALSE(coordinator.look().cursorVisible()); // hidden until told otherwise
    coordinator.look().applyInitialCursorDefaults(false, true);
    EXPECT_FALSE(coordinator.look().cursorVisible());
    EXPECT_EQ(coordinator.exportEditorState().video->cursorOverlay.clickEffect, CursorClickEffect::subtleRing);
    coordinator.look().applyInitialCursorDefaults(true, false);
    EXPECT_TRUE(coordinator.look().cursorVisible());
    EXPECT_EQ(coordinator.exportEditorState().video->cursorOverlay.clickEffect, CursorClickEffect::none);

    for (auto [size, stored] : {std::pair{0.2, 1.0}, {12.0, 8.0}, {3.5, 3.5}, {NAN, 1.0}}) {
        coordinator.look().setCursorSize(size);
        EXPECT_EQ(coordinator.look().cursorSize(), stored) << size;
    }
    coordinator.look().setCursorVisible(false);
    coordinator.look().setCursorStyle("spotlight");
    EXPECT_EQ(coordinator.look().currentCursorStyle(), "spotlight");
    EXPECT_TRUE(coordinator.look().cursorVisible());

    int before = announced.count;
    coordinator.look().setCursorSmoothing("Low");
    coordinator.look().setCursorSmoothing("low");
    EXPECT_EQ(coordinator.look().cursorSmoothingName(), "Low");
    EXPECT_EQ(announced.count, before + 1);
    EXPECT_EQ(EditorLook::cursorStyleNames().front(),
              (EditorCoordinator::CursorStyleName{"system.white", "System White"}));
    EXPECT_EQ(EditorLook::cursorSmoothingNames(), (std::vector<std::string>{"Off", "Low", "Medium", "High"}));
}

TEST(EditorCoordinatorLook, FacecamSettingsNeedACameraAndComeBackClamped) {
    TestSupport::TempDir folder;
    fs::copy_file(CoordinatorTestMedia::recording(), folder / "NoCamera.mp4");
    EditorCoordinator coordinator;
    Announced announced(coordinator);
    TestSupport::blockOn(coordinator.load(folder / "NoCamera.mp4"));
    EXPECT_FALSE(coordinator.look().hasFacecam());
    EXPECT_FALSE(coordinator.clips().hasAnyCamera());
    coordinator.look().setFacecamSizePercent(30);
    coordinator.look().setFacecamShape("square");
    EXPECT_EQ(announced.count, 0);
    EXPECT_EQ(coordinator.look().facecamSizePercent(), 22); // the default bubble's, with no settings at all
    EXPECT_EQ(coordinator.look().facecamAnchor(), "bottom-right");
    EXPECT_EQ(coordinator.look().facecamShape(), "circle");
    EXPECT_EQ(coordinator.look().facecamEdgeOffsetPercent(), 4);
    EXPECT_FALSE(coordinator.exportEditorState().video->facecamSettings);

    TestSupport::blockOn(coordinator.load(CoordinatorTestMedia::recording())); // beside its facecam movie
    ASSERT_TRUE(coordinator.clips().hasAnyCamera());
    struct Case {
        std::function<void()> set;
        std::string shape, anchor;
        double cornerRadius, size, margin;
    };
    for (const auto& c : std::vector<Case>{
             {[&] { coordinator.look().setFacecamShape("square"); }, "square", "bottom-right", 0, 22, 4},
             {[&] { coordinator.look().setFacecamShape("circle"); }, "circle", "bottom-right", 0, 22, 4},
             {[&] { coordinator.look().setFacecamShape("rounded"); }, "rounded", "bottom-right", 24, 22, 4},
             {[&] { coordinator.look().setFacecamShape("hexagon"); }, "circle", "bottom-right", 24, 22, 4},
             {[&] { coordinator.look().setFacecamAnchor("top-left"); }, "circle", "top-left", 24, 22, 4},
             {[&] { coordinator.look().setFacecamAnchor("middle"); }, "circle", "bottom-right", 24, 22, 4},
             {[&] { coordinator.look().setFacecamSizePercent(50); }, "circle", "bottom-right", 24, 40, 4},
             {[&] { coordinator.look().setFacecamEdgeOffsetPercent(20); }, "circle", "bottom-right", 24, 40, 12},
             {[&] { coordinator.look().setFacecamEdgeOffsetPercent(-3); }, "circle", "bottom-right", 24, 40, 0},
         }) {
        c.set();
        auto stored = *coordinator.exportEditorState().video->facecamSettings;
        EXPECT_EQ(stored.shape, c.shape);
        EXPECT_EQ(stored.anchor, c.anchor);
        EXPECT_EQ(stored.cornerRadius, c.cornerRadius) << c.shape;
        EXPECT_EQ(stored.size, c.size);
        EXPECT_EQ(stored.margin, c.margin);
    }
}

TEST(EditorCoordinatorLook, CropAndBackgroundNames) {
    EditorCoordinator coordinator;
    struct Case {
        Rect given, stored;
        bool hasCrop;
    };
    for (const auto& c : std::vector<Case>{{{0.8, 0.8, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}, true},
                                           {{0.6, 0, -0.4, 1}, {0.2, 0, 0.4, 1}, true},
                                           {{0.2, 0.2, 0, 0.5}, {0.2, 0.2, 0.0001, 0.5}, true},
                                           {{0, 0, 1, 1}, {0, 0, 1, 1}, false},
                                           {{0.00005, 0, 0.99995, 1}, {0.00005, 0, 0.99995, 1}, false},
                                           {{NAN, 0, 0.5, 0.5}, {0, 0, 1, 1}, false}}) {
        coordinator.look().applyCrop(c.given);
        Rect stored = coordinator.look().cropRect();
        EXPECT_NEAR(stored.x, c.stored.x, 1e-12) << c.given.x;
        EXPECT_NEAR(stored.y, c.stored.y, 1e-12) << c.given.x;
        EXPECT_NEAR(stored.width, c.stored.width, 1e-12) << c.given.x;
        EXPECT_NEAR(stored.height, c.stored.height, 1e-12) << c.given.x;
        EXPECT_EQ(coordinator.look().hasCrop(), c.hasCrop) << c.given.x;
    }
    coordinator.look().clearCrop();
    EXPECT_FALSE(coordinator.look().hasCrop());
    EXPECT_EQ(coordinator.look().cropRect(), (Rect{0, 0, 1, 1}));

    EXPECT_EQ(coordinator.look().currentBackgroundName(), "none");
    ProjectEditorState state = coordinator.exportEditorState();
    const GradientPreset& gradient = BackgroundPresets::gradients().at(3);
    state.video->background = BackgroundStyle::gradient(gradient);
    coordinator.apply(state);
    EXPECT_EQ(coordinator.look().currentBackgroundName(), gradient.id);
    state.video->background = BackgroundStyle::solid({0.1, 0.2, 0.3, 1});
    coordinator.apply(state);
    EXPECT_EQ(coordinator.look().currentBackgroundName(), "custom");
}
