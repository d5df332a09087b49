#pragma once

// The size a picture is shown at in an area: as large as fits, aspect kept, centred (letterboxed or pillarboxed),
// but never larger than the picture itself, since a picture drawn larger than its own pixels gains nothing from
// being made at that size. Producers of pictures for a view of that area make them at this size, so the view
// copies them rather than scaling them again.

#include <QSize>

namespace Platform {

// `picture` itself when `area` or `picture` is empty; otherwise at least one pixel each way.
QSize fittedPictureSize(QSize picture, QSize area);

} // namespace Platform
