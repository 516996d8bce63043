/*
 * Defines the category; messages below critical stay off unless rules enable them.
 */
#include "failurelog.h"

Q_LOGGING_CATEGORY(failureLog, "vantrel.failures", QtCriticalMsg)
