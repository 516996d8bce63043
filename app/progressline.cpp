/*
 * Writes a windowless run's progress line to a text stream, in one of two modes chosen at
 * construction. On a terminal, show redraws the whole line on every call and remembers it in
 * m_line, so that say can print a message above it and draw it again, and end can close it with a
 * newline. Elsewhere, show writes a full line only when forced or at least logEveryMs after the
 * last one, and say writes plain lines.
 */
#include "progressline.h"

#include "loadstatistics.h"

#include <QTextStream>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// A carriage return goes back to the start of the line and ESC [K erases to its end, so the text
// written next replaces the drawn line.
const QString eraseLine = u"\r\x1b[K"_s;
} // namespace

ProgressLine::ProgressLine(QTextStream& err, bool terminal) : m_err(err), m_terminal(terminal) {
    m_clock.start();
}

QString ProgressLine::text(const AddressStatistics& total, qint64 elapsedMs) {
    const auto median = total.median();
    return u"vantrel: %1 loads, %2 failures, median %3, %4 s"_s.arg(total.loads)
        .arg(total.loads - total.ok)
        .arg(median ? u"%1 ms"_s.arg(std::llround(*median)) : u"-"_s)
        .arg(elapsedMs / 1000);
}

void ProgressLine::show(const AddressStatistics& total, bool force) {
    const qint64 elapsed = m_clock.elapsed();
    if (m_terminal) {
        m_line = text(total, elapsed);
        m_err << eraseLine << m_line;
        m_err.flush();
        return;
    }
    // The first call always writes, since m_lastLogged starts at -1; after a line at 3000 ms, a
    // call at 7000 ms is skipped and one at 8000 ms writes.
    if (force || m_lastLogged < 0 || elapsed - m_lastLogged >= logEveryMs) {
        m_lastLogged = elapsed;
        m_err << text(total, elapsed) << Qt::endl;
    }
}

void ProgressLine::say(const QString& message) {
    if (m_terminal) {
        m_err << eraseLine << message << u'\n' << m_line;
        m_err.flush();
        return;
    }
    m_err << message << Qt::endl;
}

void ProgressLine::end() {
    if (m_terminal && !m_line.isEmpty()) {
        m_err << u'\n';
        m_line.clear();
    }
    m_err.flush();
}
