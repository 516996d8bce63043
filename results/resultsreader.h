#pragma once

#include "loadrecord.h"

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// Reads results files as the program writes them, from one copy or from many on many
// machines, from this version or an earlier one: the columns are found by the header (a file
// may hold several, one per file that was joined to it). A record needs a time, an address,
// an outcome and `ms`; every other column may be missing. A line that is not a record (a
// wrong number of fields, a time that does not read, a number that is not a finite one in its
// range) is named with its file and line and skipped. Records go to `take` one by one as they
// are read, so that memory holds only what the caller keeps of them.
class ResultsReader {
public:
    explicit ResultsReader(std::function<void(LoadRecord&&)> take) : m_take(std::move(take)) {}

    // Reads the device to its end.
    void read(QIODevice& device, const QString& name);
    void read(const QByteArray& bytes, const QString& name);

    qint64 records() const { return m_records; }
    qint64 badLines() const { return m_badLines; }
    // "FILE:LINE: what is wrong", for the first `maxProblemsKept` bad lines.
    const QStringList& problems() const { return m_problems; }
    static constexpr int maxProblemsKept = 20;

private:
    void problem(const QString& name, qint64 line, const QString& what);

    std::function<void(LoadRecord&&)> m_take;
    qint64 m_records = 0;
    qint64 m_badLines = 0;
    QStringList m_problems;
};
