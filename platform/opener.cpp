#include "opener.h"

#include "messagebox.h"

#include <QProcess>

using namespace Qt::StringLiterals;

QtOpener::QtOpener(MessageBox& messages, QString program, QObject* parent)
    : QObject(parent), m_messages(messages), m_program(std::move(program)) {}

void QtOpener::open(const QString& target, const QString& what) {
    auto* process = new QProcess(this);
    // The opener hands its output channels on to the program it starts, which may outlive
    // this window: they go nowhere rather than into pipes that close under it.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    const QString failure = u"Could not open %1: "_s.arg(what);
    connect(process, &QProcess::errorOccurred, this,
            [this, process, failure](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart) {
                    return; // the end is reported by finished()
                }
                process->deleteLater();
                m_messages.show(
                    failure + u"the desktop's opener (%1) could not be started."_s.arg(m_program));
            });
    connect(
        process, &QProcess::finished, this,
        [this, process, failure](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            if (status != QProcess::NormalExit) {
                m_messages.show(failure + u"the desktop's opener (%1) crashed."_s.arg(m_program));
            } else if (exitCode != 0) {
                m_messages.show(failure + u"the desktop's opener (%1) ended with exit "
                                          u"code %2."_s.arg(m_program, QString::number(exitCode)));
            }
        });
    process->start(m_program, {target});
}
