#pragma once

#include "messagebox.h"

#include <QPointer>
#include <QWidget>

// The message box of the window: a QMessageBox with an OK button and the application's title.
class QtMessageBox final : public MessageBox {
public:
    explicit QtMessageBox(QWidget* parent) : m_parent(parent) {}

protected:
    void present(const QString& text) override;

private:
    QPointer<QWidget> m_parent;
};
