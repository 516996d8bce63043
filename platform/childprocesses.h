#pragma once

#include <chrono>

// The processes the browser engine starts on its own (its zygotes, which start the
// renderers). The engine leaves them to end once the program has ended, and to whoever
// inherits them to reap: for a while after the program's end they are still there. A run
// without a window ends them and waits for them instead, so that no process of its own
// outlives it.
namespace childprocesses {

// From now on a process started below this one whose parent ends (a renderer whose zygote
// ended first) becomes a child of this one, which can then wait for it.
void adoptOrphans();

// Asks every child process that is still there to end (SIGTERM), kills those that have not
// ended after half of `bound`, and waits for them all, `bound` at most. Call it once nothing
// needs them any more.
void endAll(std::chrono::milliseconds bound);

} // namespace childprocesses
