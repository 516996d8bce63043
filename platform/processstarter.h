#pragma once

#include <QString>
#include <QStringList>

// Starts another program, detached, with its arguments as separate words (never through a
// shell). The program does not wait for it.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Returns false if the program could not be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
};

class QtProcessStarter final : public ProcessStarter {
public:
    bool start(const QString& program, const QStringList& arguments) override;
};
