#pragma once

#include <QString>

// The reason phrase of an HTTP status, as a server sends it ("Not Found"); "HTTP 599" for a
// status without one.
QString httpReason(int status);
