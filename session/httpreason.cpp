/*
 * Maps an HTTP status code to the reason phrase a server sends with it, using one switch over the
 * listed 4xx and 5xx codes. Any other code, including every 1xx, 2xx and 3xx one and unlisted
 * codes such as 419 or 599, gets a generic text made from the number.
 */
#include "httpreason.h"

using namespace Qt::StringLiterals;

// Holds no state, so the text depends on `status` alone and may be asked for as often as needed,
// line after line.
QString httpReason(int status) {
    switch (status) {
    case 400:
        return u"Bad Request"_s;
    case 401:
        return u"Unauthorized"_s;
    case 402:
        return u"Payment Required"_s;
    case 403:
        return u"Forbidden"_s;
    case 404:
        return u"Not Found"_s;
    case 405:
        return u"Method Not Allowed"_s;
    case 406:
        return u"Not Acceptable"_s;
    case 407:
        return u"Proxy Authentication Required"_s;
    case 408:
        return u"Request Timeout"_s;
    case 409:
        return u"Conflict"_s;
    case 410:
        return u"Gone"_s;
    case 411:
        return u"Length Required"_s;
    case 412:
        return u"Precondition Failed"_s;
    case 413:
        return u"Content Too Large"_s;
    case 414:
        return u"URI Too Long"_s;
    case 415:
        return u"Unsupported Media Type"_s;
    case 416:
        return u"Range Not Satisfiable"_s;
    case 417:
        return u"Expectation Failed"_s;
    case 418:
        return u"I'm a teapot"_s;
    case 421:
        return u"Misdirected Request"_s;
    case 422:
        return u"Unprocessable Content"_s;
    case 423:
        return u"Locked"_s;
    case 424:
        return u"Failed Dependency"_s;
    case 425:
        return u"Too Early"_s;
    case 426:
        return u"Upgrade Required"_s;
    case 428:
        return u"Precondition Required"_s;
    case 429:
        return u"Too Many Requests"_s;
    case 431:
        return u"Request Header Fields Too Large"_s;
    case 451:
        return u"Unavailable For Legal Reasons"_s;
    case 500:
        return u"Internal Server Error"_s;
    case 501:
        return u"Not Implemented"_s;
    case 502:
        return u"Bad Gateway"_s;
    case 503:
        return u"Service Unavailable"_s;
    case 504:
        return u"Gateway Timeout"_s;
    case 505:
        return u"HTTP Version Not Supported"_s;
    case 506:
        return u"Variant Also Negotiates"_s;
    case 507:
        return u"Insufficient Storage"_s;
    case 508:
        return u"Loop Detected"_s;
    case 510:
        return u"Not Extended"_s;
    case 511:
        return u"Network Authentication Required"_s;
    // Every code not matched above lands here, 200 and 302 as well as 599: 599 gives "HTTP 599"
    // and -1 gives "HTTP -1", so the result is never empty.
    default:
        return u"HTTP %1"_s.arg(status);
    }
}
