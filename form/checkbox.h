#pragma once

#include <QCheckBox>

// A check box with the three values the program stores: 0 clear, 1 set, 2 greyed.
// A program may assign any of them; a click by the user only sets or clears it.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& caption, QWidget* parent = nullptr);

    int value() const;
    // Assigns 0, 1 or 2; anything else is refused and changes nothing.
    bool setValue(int value);

signals:
    // Raised whenever the value changes, by the user or by a program.
    void clicked3(int value);

protected:
    void nextCheckState() override;
};
