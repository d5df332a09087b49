#pragma once

// The picture behind every library row's thumbnail: a hatched panel with a play mark and, for an interrupted
// take, an amber bar. It depends only on the appearance, the bar and the screen's scale, so a library of any
// length needs at most eight of them: each is painted once on the thread pool and shared by every row. A row
// that asks before its picture is ready draws a plain panel and repaints on `ready`.
//
// Main thread, except `render`, which any thread may call.

#include "app/Common/PMPalette.h"

#include <QImage>
#include <QObject>

#include <map>
#include <set>
#include <tuple>

namespace App {

class LibraryThumbnailCache : public QObject {
    Q_OBJECT

public:
    static constexpr int width = 176;
    static constexpr int height = 108;

    struct Key {
        ColorScheme scheme = ColorScheme::light;
        bool interruptedAccent = false;
        int scalePercent = 100; // device pixels per point, in hundredths

        bool operator<(const Key& other) const {
            return std::tie(scheme, interruptedAccent, scalePercent) <
                   std::tie(other.scheme, other.interruptedAccent, other.scalePercent);
        }
    };

    static LibraryThumbnailCache& shared();

    // The picture, or a null image while it is being painted (`ready` follows).
    QImage panel(const Key& key);
    // The picture, painted on the calling thread when it is not there yet: for still images.
    QImage panelNow(const Key& key);
    // Forgets every picture (the bench starts cold with it).
    void clear();

    static QImage render(const Key& key);

signals:
    void ready();

private:
    void paintInPool(Key key);

    std::map<Key, QImage> images_;
    std::set<Key> pending_;
    int epoch_ = 0; // bumped by `clear`, so a picture painted before it is not kept
};

} // namespace App
