#pragma once

#include "failure.h"

#include <optional>

// Takes a snapshot of the window. A failure before anything was saved comes back to the
// caller; later failures are absorbed.
class Snapshotter {
public:
    virtual ~Snapshotter() = default;
    virtual std::optional<Failure> dosnapshot() = 0;
};
