#pragma once

#include <QObject>
#include <QString>

class MessageBox;

// Shows an address, a file or a folder in the desktop's own program for it (`xdg-open`),
// without waiting. A failure to open it is reported to the user.
class Opener {
public:
    virtual ~Opener() = default;
    // `target` is passed as the opener's one argument; `what` names it in a failure message,
    // for example: the site list "/home/me/links.txt".
    virtual void open(const QString& target, const QString& what) = 0;
};

// Runs the opener as a process of its own. It reports, in one message box, an opener that
// cannot be started and one that ends with an error (it has found no program for the
// target, or the program it started failed).
class QtOpener final : public QObject, public Opener {
    Q_OBJECT
public:
    explicit QtOpener(MessageBox& messages, QString program = QStringLiteral("xdg-open"),
                      QObject* parent = nullptr);
    void open(const QString& target, const QString& what) override;

private:
    MessageBox& m_messages;
    QString m_program;
};
