#include "app/Editor/EditorWindowController.h"

#include "app/Editor/EditorViewModel.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using App::EditorViewModel;
using App::EditorWindowController;

namespace {

std::unique_ptr<EditorViewModel> failedModel() {
    return EditorViewModel::failed({"This recording couldn't be opened", "Incomplete.", "/videos/take.mp4"},
                                   std::nullopt, "take");
}

QCoro::Task<std::unique_ptr<EditorViewModel>> openFailing() { co_return failedModel(); }

TEST(EditorWindow, ContentSizes) {
    EXPECT_EQ(EditorWindowController::contentSize(QSize(1440, 875)), QSize(1440, 875));
    EXPECT_EQ(EditorWindowController::contentSize(QSize(2560, 1400)), QSize(1512, 982));
    EXPECT_EQ(EditorWindowController::contentSize(std::nullopt), QSize(1512, 982));
}

TEST(EditorWindow, TryAgainOpensTheRecordingAgainAndClosingEndsWithOnClose) {
    int reopened = 0;
    int onClose = 0;
    EditorWindowController controller(
        failedModel(), "Pallimor \u2014 take", [&onClose] { ++onClose; },
        [&reopened] {
            ++reopened;
            return openFailing();
        });
    EXPECT_EQ(controller.viewModel().sourceName(), "take");
    EXPECT_EQ(controller.window()->minimumSize(), QSize(1120, 760));
    auto* retry = controller.window()->findChild<QAbstractButton*>("Try again");
    ASSERT_TRUE(retry);
    retry->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened == 1; }, 5000));
    EXPECT_TRUE(controller.window()->findChild<QAbstractButton*>("Try again")) << "failed again: the screen stays";

    QSignalSpy closed(&controller, &EditorWindowController::closed);
    controller.close();
    EXPECT_TRUE(closed.count() == 1 || closed.wait(5000)) << "a close with nothing to save ends at once";
    EXPECT_EQ(onClose, 1);
    EXPECT_TRUE(controller.isClosing());
    controller.close();
    EXPECT_EQ(onClose, 1) << "the close sequence runs once";
}

} // namespace
