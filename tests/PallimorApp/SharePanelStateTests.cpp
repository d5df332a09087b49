#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Share/ShareBlocks.h"
#include "app/Editor/Share/SharePanel.h"

#include <gtest/gtest.h>

#include <limits>

using App::SharePanelState;
using Content = App::SharePanelState::Content;
using Editor::EditorExportQuality;
using PallimorShare::ShareState;

namespace {

SharePanelState::Inputs shareInputs(ShareState share, bool signedIn = true) {
    SharePanelState::Inputs in;
    in.share = std::move(share);
    in.isSignedIn = signedIn;
    in.sourceName = "Demo take";
    in.durationMs = 65400;
    return in;
}

TEST(SharePanelState, TheSignInGateHoldsOnlyWhileNothingIsUnderWay) {
    struct Case {
        ShareState share;
        bool signedIn;
        Content content;
        const char* title;
    };
    const Case cases[] = {
        {ShareState::ready(), false, Content::signIn, "Share"},
        {ShareState::failedMint("offline"), false, Content::signIn, "Share"},
        {ShareState::uploading(0.3), false, Content::uploading, "Uploading"},
        {ShareState::safe("https://p.io/a"), false, Content::safe, "Shared"},
        {ShareState::ready(), true, Content::ready, "Share"},
        {ShareState::rendering(0.1, false), true, Content::rendering, "Rendering"},
        {ShareState::stale("https://p.io/a"), true, Content::stale, "Update link"},
        {ShareState::exportingFile(0.1), true, Content::exportingFile, "Save to file"},
        {ShareState::fileSaved("/tmp/a.mp4"), true, Content::fileSaved, "Saved to file"},
        {ShareState::failedMint("offline"), true, Content::failedMint, "Couldn't share"},
        {ShareState::failedAfterMint("https://p.io/a", PallimorShare::ShareFailPhase::upload, "x"), true,
         Content::failedAfterMint, "Upload failed"},
    };
    for (const auto& c : cases) {
        auto state = SharePanelState::make(shareInputs(c.share, c.signedIn));
        EXPECT_EQ(state.content, c.content) << c.title;
        EXPECT_EQ(state.title, c.title);
    }
    auto signingIn = shareInputs(ShareState::ready(), false);
    signingIn.isSigningIn = true;
    EXPECT_EQ(SharePanelState::make(signingIn).signInTitle, QStringLiteral("Waiting for your browser\u2026"));
    EXPECT_EQ(SharePanelState::make(shareInputs(ShareState::ready(), false)).signInTitle, "Continue with Google");
}

TEST(SharePanelState, ProgressLabelsRoundHalvesAwayAndStopAtTheirEnds) {
    struct Case {
        double progress;
        const char* label;
    };
    const Case cases[] = {
        {-0.2, "Uploading\u2026 0%"},   {0.37, "Uploading\u2026 37%"},
        {0.375, "Uploading\u2026 38%"}, {1.0, "Uploading\u2026 100%"},
        {1.3, "Uploading\u2026 100%"},  {std::numeric_limits<double>::quiet_NaN(), "Uploading\u2026 0%"}};
    for (const auto& c : cases) {
        auto state = SharePanelState::make(shareInputs(ShareState::uploading(c.progress)));
        EXPECT_EQ(state.progressLabel, QString::fromUtf8(c.label)) << c.progress;
        EXPECT_FALSE(state.progressDetail);
    }
    auto withEta = shareInputs(ShareState::uploading(0.5));
    withEta.uploadEtaLabel = "\u2248 4s left";
    EXPECT_EQ(SharePanelState::make(withEta).progressDetail, QStringLiteral("\u2248 4s left"));
}

TEST(SharePanelState, RenderingSaysWhetherItIsAFastCopy) {
    auto fast = SharePanelState::make(shareInputs(ShareState::rendering(0.5, true)));
    EXPECT_EQ(fast.spinnerText, QStringLiteral("Link copied \u00B7 preparing (fast copy)\u2026"));
    EXPECT_EQ(fast.progressLabel, QStringLiteral("Preparing\u2026 50%"));
    auto full = SharePanelState::make(shareInputs(ShareState::rendering(0.5, false)));
    EXPECT_EQ(full.spinnerText, QStringLiteral("Link copied \u00B7 rendering your edits\u2026"));
    EXPECT_EQ(full.progressLabel, QStringLiteral("Rendering\u2026 50%"));
    for (const auto& state : {fast, full}) {
        EXPECT_EQ(state.progressDetail, QStringLiteral("zoom \u00B7 background \u00B7 cursor"));
    }
}

TEST(SharePanelState, AFailedUploadOffersTheNewerBuildOnlyAfterEdits) {
    auto share = ShareState::failedAfterMint("https://p.io/a", PallimorShare::ShareFailPhase::render, "boom");
    auto edited = shareInputs(share);
    edited.retryIsEditedBuild = true;
    EXPECT_EQ(SharePanelState::make(edited).retryTitle, "Upload edited build");
    EXPECT_TRUE(SharePanelState::make(edited).explanation.startsWith("You've edited since the upload failed."));
    EXPECT_EQ(SharePanelState::make(shareInputs(share)).retryTitle, "Retry upload");
    EXPECT_TRUE(SharePanelState::make(shareInputs(share)).explanation.startsWith("The link is on your clipboard"));
    EXPECT_EQ(SharePanelState::make(shareInputs(share)).message, "boom");
}

TEST(ShareBlocks, TextsOfDurationsSizesLinksAndTheMetaLine) {
    using namespace App::ShareBlocks;
    struct Duration {
        int64_t ms;
        const char* text;
    };
    for (const auto& c : {Duration{59999, "0:59"}, Duration{60000, "1:00"}, Duration{3900000, "65:00"},
                          Duration{65400, "1:05"}, Duration{0, "0:00"}, Duration{-5000, "0:00"}}) {
        EXPECT_EQ(durationText(c.ms), c.text) << c.ms;
    }
    EXPECT_EQ(sizeText(std::nullopt), QStringLiteral("\u2014"));
    EXPECT_EQ(sizeText(1), QStringLiteral("\u2014"));
    EXPECT_EQ(sizeText(5000000), "5 MB");
    EXPECT_EQ(linkText(std::nullopt), QStringLiteral("\u2014"));
    EXPECT_EQ(linkText("https://pallimor.io/s/abc"), "pallimor.io/s/abc");
    EXPECT_EQ(linkText("http://localhost:8080/s/abc"), "localhost:8080/s/abc");
    EXPECT_EQ(metaLine(EditorExportQuality::source, 90000, std::nullopt), QStringLiteral("1080p \u00B7 1:30"));
    EXPECT_EQ(metaLine(EditorExportQuality::source, 90000, 1), QStringLiteral("1080p \u00B7 1:30"));
    EXPECT_EQ(metaLine(EditorExportQuality::p720, 90000, 5000000), QStringLiteral("720p \u00B7 1:30 \u00B7 5 MB"));
}

TEST(ShareBlocks, ABlankFailureTextDrawsNothingAndTheBarClampsItsFraction) {
    EXPECT_EQ(App::ShareBlocks::failureDetail(QStringLiteral(" \n\t "), App::PMPalette::light()), nullptr);
    std::unique_ptr<QWidget> detail(App::ShareBlocks::failureDetail(QStringLiteral(" x "), App::PMPalette::light()));
    EXPECT_NE(detail, nullptr);
    EXPECT_EQ(App::ProgressLine::shown(1.7), 1);
    EXPECT_EQ(App::ProgressLine::shown(-0.2), 0);
    EXPECT_EQ(App::ProgressLine::shown(0.25), 0.25);
    EXPECT_EQ(App::ProgressLine::shown(std::numeric_limits<double>::quiet_NaN()), 1);
}

} // namespace
