#include "Editor/Project/ProjectTitle.h"

#include "Editor/Foundation/ClampedText.h"

namespace Editor::ProjectTitle {

std::string clamped(const std::string& title) { return clampedText(title, std::size_t(maximumLength)); }

} // namespace Editor::ProjectTitle
