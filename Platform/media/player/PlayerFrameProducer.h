#pragma once

// Where a player's video comes from: the picture to show at each output time of one item. The player makes one
// producer per item (through the item's factory) and calls it from its video worker thread only, walking forward
// through the output and jumping on a seek, so a producer may keep decoders and caches between calls.
//
// An editor's composited preview adapts its frame compositor to this; a plain item plays its composition's video
// through CompositionFrameProducer.

#include "Platform/foundation/MediaTime.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <stop_token>

namespace Platform {

class PlayerFrameProducer {
public:
    virtual ~PlayerFrameProducer() = default;

    // The upright picture at an output time; a null image when nothing shows then. Blocks on decoding and
    // compositing; called from one thread at a time. May throw: the player then fails the item with the error.
    // `stop` is requested when the player wants the picture no more (a seek replaced the run it was for): a
    // producer that decodes forward may then leave at its next frame by throwing DecodingStopped, which fails
    // nothing, so that the picture wanted now is started at once.
    virtual QImage frameAt(MediaTime outputTime, const std::stop_token& stop) = 0;
    // The size in device pixels at which the pictures are shown (empty: not known), from the next frameAt on. A
    // producer that can make its pictures more cheaply for that size may; the plain one ignores it.
    virtual void setPictureArea(QSize area) { (void)area; }
};

// Makes a fresh producer. Called on the player's video worker thread; what it captures must be safe to use there.
using PlayerFrameProducerFactory = std::function<std::unique_ptr<PlayerFrameProducer>()>;

} // namespace Platform
