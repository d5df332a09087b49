#include "app/Library/ProjectLibraryEntry.h"

namespace App {

LibraryDate ProjectLibraryEntry::recency() const {
    if (updatedAt) return *updatedAt;
    if (createdAt) return *createdAt;
    return LibraryDate::min();
}

} // namespace App
