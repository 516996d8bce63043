#pragma once

// The process environment the browser engine starts in. The engine refuses to start as root
// with its sandbox on, and needs some switches of its own: call before the application object
// exists. `pictures`: pictures of pages will be taken (the window, or a run that saves
// snapshots).
namespace engineenvironment {
void prepare(bool pictures = true);
}
