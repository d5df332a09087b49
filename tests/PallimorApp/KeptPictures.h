#pragma once

// Rendered windows compared with pictures kept in tests/fixtures/<folder>: a lost symbol, a moved line or a changed
// text fails, a hinting difference does not. PALLIMOR_UPDATE_GOLDEN=1 keeps the rendered picture instead, after a
// deliberate change of the look (then look at it before committing it).

#include "tests/support/RgbPixels.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace TestSupport {

inline void expectLooksAsKept(const std::filesystem::path& rendered, const std::string& folder) {
    const std::filesystem::path kept = TestSupport::fixturesFolder() / folder / rendered.filename();
    if (std::getenv("PALLIMOR_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(kept.parent_path());
        std::filesystem::copy_file(rendered, kept, std::filesystem::copy_options::overwrite_existing);
    }
    QImage golden(QString::fromStdString(kept.string()));
    QImage image(QString::fromStdString(rendered.string()));
    ASSERT_FALSE(golden.isNull()) << kept;
    ASSERT_FALSE(image.isNull()) << rendered;
    ASSERT_EQ(image.size(), golden.size()) << rendered.filename();
    // About a hundred pixels of a window: room for a hinting difference, none for a lost symbol or a moved line.
    EXPECT_LT(differingPixelShare(image, golden), 0.0001) << rendered.filename();
}

} // namespace TestSupport
