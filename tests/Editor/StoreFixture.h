#pragma once

// A project store over a fresh folder, with the small helpers its tests share.

#include "Editor/Project/ProjectStore.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Json.h"

#include "Platform/foundation/TextFormat.h"
#include "tests/support/TempDir.h"
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

class StoreFixture : public testing::Test {
protected:
    TestSupport::TempDir temp;
    std::filesystem::path folder = temp / "projects-default";
    Editor::ProjectStore store{folder};

    static Editor::RecordingHandoffFields take(const std::string& base = "/videos/Recording 1") {
        return {base + ".mp4", base + ".cursor.json", base + ".facecam.mov", 120, "Recording 1"};
    }

    // A new project with the given dates; returns its id.
    std::string createProject(const std::string& title, const std::string& createdAt = "2025-01-31T09:05:00Z",
                              const std::string& updatedAt = "2025-01-31T09:05:00Z") {
        std::string id = Platform::newUuidString();
        store.create(take(), id, title, createdAt, updatedAt, std::nullopt);
        return id;
    }

    std::filesystem::path documentPath(const std::string& id) const { return folder / (id + ".json"); }
    std::filesystem::path indexPath() const { return folder / "index.json"; }

    static std::string text(const std::filesystem::path& path) { return Platform::readFile(path); }
    static Platform::json jsonAt(const std::filesystem::path& path) { return Platform::parseJson(text(path)); }
    static void writeText(const std::filesystem::path& path, const std::string& contents) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    }

    std::vector<std::string> listedTitles() const {
        std::vector<std::string> titles;
        for (const auto& item : store.projects()) titles.push_back(item.title);
        return titles;
    }

    static Editor::ProjectEditorState editorState(int marker) {
        Editor::ProjectEditorState state;
        state.timelineEdits.clipSplitTimes = std::vector<double>{double(marker)};
        return state;
    }
};
