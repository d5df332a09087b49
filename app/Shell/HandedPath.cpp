#include "app/Shell/HandedPath.h"

namespace App {

std::string handedPath(const std::filesystem::path& path) {
    std::filesystem::path normal = path.lexically_normal();
    // "x.pallimor/" names the folder "x.pallimor": without the slash its extension is what it looks like.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal.string();
}

} // namespace App
