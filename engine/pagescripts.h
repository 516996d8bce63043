#pragma once

#include "loadtracker.h"

#include <QString>
#include <QVariant>

// The scripts the program runs in a page, in a JavaScript world of its own that the page can
// neither see nor change, and the reading of their answers. Plain text and values: the engine
// runs them (see ProgramWorld), and the readings are tested without it.
namespace pagescripts {

// Injected as each document is created: follows the largest contentful paint candidate, the
// layout shifts, the resources asked for with their bytes, and the resources that failed.
QString observer();
// The document's Navigation Timing and what the observer gathered: an object keyed by figure
// name (see figuresOf), or null where the document has no Navigation Timing.
QString figures();
// The figures in the answer to figures(): none where the page has no Navigation Timing; a
// figure the page did not measure (-1, missing, not a number) is none.
LoadTracker::Figures figuresOf(const QVariant& answer);

// Marks the page as painted for load `load` once the renderer has produced a frame after now
// (two animation frames), and asks whether the mark is there.
QString markPainted(quint64 load);
QString paintedFor(quint64 load);
bool painted(const QVariant& answer);

// Counts the service workers of the document's site (the answer comes a moment later), and
// reads the count.
QString countWorkers();
QString workersCounted();
int workersOf(const QVariant& answer);

// A question with a trivial answer: a renderer that answers it is not held by a script.
QString ping();

} // namespace pagescripts
