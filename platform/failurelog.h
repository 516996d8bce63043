#pragma once

#include <QLoggingCategory>

// Failures the program keeps quiet, as its rules ask (a settings value or a snapshot that
// could not be written), leave a trace here. Off by default; turn it on with
// QT_LOGGING_RULES="vantrel.failures=true".
Q_DECLARE_LOGGING_CATEGORY(failureLog)
