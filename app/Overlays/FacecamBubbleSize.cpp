#include "app/Overlays/FacecamBubbleSize.h"

namespace App {

int diameter(FacecamBubbleSize size) {
    switch (size) {
    case FacecamBubbleSize::small:
        return 64;
    case FacecamBubbleSize::medium:
        return 96;
    case FacecamBubbleSize::large:
        return 124;
    }
    return 96;
}

std::string menuTitle(FacecamBubbleSize size) {
    switch (size) {
    case FacecamBubbleSize::small:
        return "Small \u00b7 64";
    case FacecamBubbleSize::medium:
        return "Medium \u00b7 96";
    case FacecamBubbleSize::large:
        return "Large \u00b7 124";
    }
    return {};
}

} // namespace App
