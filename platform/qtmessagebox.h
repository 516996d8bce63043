#pragma once

#include "messagebox.h"

#include <QPointer>
#include <QWidget>

// The message box of the window: a QMessageBox with an OK button and the application's title.
class QtMessageBox final : public MessageBox {
public:
    explicit QtMessageBox(QWidget* parent) : m_parent(parent) {}

    // A path or address is broken, where it must be, after one of its slashes, never inside a
    // name: a hyphen in it does not break the line.
    static QString keepNamesWhole(const QString& text);

protected:
    void present(const QString& text) override;

private:
    void waitForTheWindow() const;

    QPointer<QWidget> m_parent;
};
