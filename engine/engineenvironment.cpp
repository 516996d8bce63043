#include "engineenvironment.h"

#include <QByteArray>
#include <QCoreApplication>

#include <unistd.h>

namespace {
// Adds a feature to the engine's flags: to the user's own switch when they give one (of two
// switches of a name, the engine would take only the last), else as a switch of its own.
void addFeature(QByteArray& flags, const QByteArray& switchName, const QByteArray& feature) {
    if (flags.contains(feature)) {
        return;
    }
    const qsizetype at = flags.indexOf(switchName);
    if (at < 0) {
        flags.append(flags.isEmpty() ? "" : " ").append(switchName + feature);
        return;
    }
    const qsizetype valueEnd = flags.indexOf(' ', at);
    flags.insert(valueEnd < 0 ? flags.size() : valueEnd, ',' + feature);
}
} // namespace

void engineenvironment::prepare(bool pictures) {
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // The engine keeps showing the previous page of a site until the next one has painted
    // text or images, for up to half a second: a snapshot would picture the old page. Where
    // pictures are taken, the view should show what the site has delivered, so that holding is
    // switched off. (Without it the engine paints no page in a view that is not shown: a run
    // without a window and without pictures keeps it, and its pages paint.)
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (pictures) {
        addFeature(flags, "--disable-features=", "PaintHolding");
    }
    // Each renderer keeps the stylesheets, scripts and images it loaded in a memory of its own,
    // apart from the profile's cache, and gives them to the next page that asks for the same
    // address, so that a second view of a page asked the server for the page alone. Kept
    // for each page on its own, they are asked for again as a first visit asks for them;
    // with the browser cache chosen, the profile's cache still answers them.
    addFeature(flags, "--enable-features=", "ScopeMemoryCachePerContext");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The view is drawn by a Qt Quick scene inside the window. With OpenGL (software OpenGL on
    // most test machines) every change of a text box recomposes the whole window through it:
    // the one-second counter alone cost about 1 % of a core. Drawn in software, the window
    // repaints only what changed (0.1 %) and a page load costs half the CPU time. A user who
    // needs the engine's OpenGL (WebGL pages) sets QT_QUICK_BACKEND themselves.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
