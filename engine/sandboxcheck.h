#pragma once

#include <QString>

#include <optional>

// Whether the engine's sandbox keeps all its layers. The engine puts each renderer in user,
// PID and network namespaces of its own; where a seccomp profile forbids making them (the
// default profiles of Docker, containerd and Kubernetes' RuntimeDefault), the renderers run in
// the program's own, and the engine says nothing.
namespace sandboxcheck {

// The sandbox was turned off on purpose: QTWEBENGINE_DISABLE_SANDBOX (which the program sets
// itself when run as root), or --no-sandbox among the engine's flags.
bool offOnPurpose();

// Looks at the program's first renderer, once: every renderer after it gets the same sandbox.
// Where the sandbox lost a layer, the line to say (it is logged to vantrel.failures as well);
// none otherwise, and for every renderer after the first. A sandbox off on purpose is logged
// only.
std::optional<QString> firstRenderer(qint64 pid);

} // namespace sandboxcheck
