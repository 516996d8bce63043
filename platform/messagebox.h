#pragma once

#include <QString>

// A modal message with only an OK button and the application's title.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Returns when the user has closed the message. While one message is open, another is
    // not shown: a page that fails again and again inside the open message's event loop
    // would otherwise stack messages until the program runs out of stack.
    void show(const QString& text);
    // Messages not shown because another was open.
    int withheld() const { return m_withheld; }

protected:
    virtual void present(const QString& text) = 0;

private:
    bool m_open = false;
    int m_withheld = 0;
};
