#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// A modal message with only an OK button and the application's title.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Returns when the user has closed the message.
    virtual void show(const QString& text) = 0;
};

class QtMessageBox final : public MessageBox {
public:
    explicit QtMessageBox(QWidget* parent) : m_parent(parent) {}
    void show(const QString& text) override;

private:
    QPointer<QWidget> m_parent;
};
