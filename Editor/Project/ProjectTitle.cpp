#include "Editor/Project/ProjectTitle.h"

#include "Editor/Foundation/ClampedText.h"
#include "Platform/foundation/NameFromWords.h"

namespace Editor::ProjectTitle {

std::string clamped(const std::string& title) {
    return clampedText(Platform::NameFromWords::withoutControls(title), std::size_t(maximumLength));
}

} // namespace Editor::ProjectTitle
