#include "CaptureEngine/Camera/CameraDevices.h"
#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "CaptureEngine/Camera/FacecamError.h"

#include <gtest/gtest.h>

using namespace CaptureEngine;

TEST(CameraDevices, ThePreferredCameraWinsOnlyWhenPresentElseTheFirst) {
    const std::vector<Platform::CameraDeviceInfo> cameras = {
        {"usb-Built_in-video-index0", "Built-in", "/dev/video0"},
        {"usb-Desk_Cam-video-index0", "Desk Cam", "/dev/video2"},
    };
    struct Case {
        std::optional<std::string> preferred;
        std::vector<Platform::CameraDeviceInfo> cameras;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"usb-Desk_Cam-video-index0", cameras, "usb-Desk_Cam-video-index0"},
        {"usb-Gone-video-index0", cameras, "usb-Built_in-video-index0"},
        {"", cameras, "usb-Built_in-video-index0"},
        {std::nullopt, cameras, "usb-Built_in-video-index0"},
        {"usb-Desk_Cam-video-index0", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Platform::CameraDeviceInfo> chosen = CameraDevices::choose(c.cameras, c.preferred);
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.expected) << c.preferred.value_or("(none)");
    }
}

TEST(FacecamError, DescribesEachCaseWithItsText) {
    struct Case {
        FacecamError::Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {FacecamError::Kind::permissionDenied, "camera access denied (add your user to the \"video\" group)"},
        {FacecamError::Kind::noCamera, "no camera device available"},
        {FacecamError::Kind::cannotConfigure, "could not configure camera capture session"},
    };
    for (const Case& c : cases) EXPECT_STREQ(FacecamError(c.kind).what(), c.text);
}

// The build and test machines have no camera; there the real session must say so in the words the user reads.
TEST(CameraDevices, WithoutAnyCameraTheRealSessionReportsNoCamera) {
    if (!CameraDevices::list().empty()) GTEST_SKIP() << "this machine has a camera";
    CameraSessionBroker broker;
    for (auto attempt :
         {+[](CameraSessionBroker& b) { b.attachPreview(); }, +[](CameraSessionBroker& b) { b.recordingFormat(); }}) {
        try {
            attempt(broker);
            ADD_FAILURE() << "a camera was attached without any camera";
        } catch (const FacecamError& error) {
            EXPECT_STREQ(error.what(), "no camera device available");
        }
    }
}
