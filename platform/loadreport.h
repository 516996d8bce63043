#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// What the browser control knows of one load once it has ended or was cut off.
struct LoadReport {
    QString address; // as it was asked for
    QString outcome; // "ok", "http-error", "failed" or "cut-off"
    int status = -1; // the main document's HTTP status where the engine reports one
    qint64 ms = -1;  // from Navigate to the engine's end of the load (or to the cut)
    // The engine's own Navigation Timing of the main document, in ms from the start of the
    // navigation, and its transfer size in bytes; absent where no document arrived.
    std::optional<double> ttfbMs;
    std::optional<double> domMs;
    std::optional<double> loadMs;
    std::optional<qint64> bytes;
    // How busy all of the host's cores were during the load, in percent.
    std::optional<double> hostBusy;
};

Q_DECLARE_METATYPE(LoadReport)
