// The beeper's sound through Qt Multimedia, where it is built in and a sound device exists.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

#include "machine.h"

class BeeperSound {
public:
    virtual ~BeeperSound() = default;
    // A sound output on the default device; null when Qt Multimedia was not built in or the
    // system has no output device, and the window stays silent.
    static std::unique_ptr<BeeperSound> create();
    // Plays the beeper's levels from T-state `from` to `to`, starting at `level` and
    // changing at the edges (those within the span).
    virtual void play(const std::vector<spectrum::BeeperEdge>& edges, uint64_t from, uint64_t to, bool level) = 0;
    // The sound device goes quiet at once (Pause, closing).
    virtual void stop() = 0;
};
