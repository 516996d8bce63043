#include "sessionbinding.h"

#include "checkbox.h"
#include "counterbox.h"
#include "frmbrowser.h"
#include "session.h"
#include "textnumber.h"

#include <QComboBox>
#include <QStyle>
#include <QTimer>

namespace {
// A counter box and a counter of the session show one value: a change on either side is
// taken by the other.
void bind(CounterBox* box, Session& session, const QString& (Session::*get)() const,
          void (Session::*set)(const QString&), void (Session::*changed)(const QString&)) {
    box->setTextIfChanged((session.*get)());
    QObject::connect(box, &QLineEdit::textChanged, &session,
                     [&session, set](const QString& text) { (session.*set)(text); });
    QObject::connect(&session, changed, box, &CounterBox::setTextIfChanged);
}
} // namespace

SessionBinding::SessionBinding(FrmBrowser& form, Session& session) {
    bind(form.curtime, session, &Session::seconds, &Session::setSeconds, &Session::secondsChanged);
    bind(form.HitCount, session, &Session::views, &Session::setViews, &Session::viewsChanged);
    bind(form.LoadTime, session, &Session::loadTime, &Session::setLoadTime,
         &Session::loadTimeChanged);
    bind(form.interval, session, &Session::delay, &Session::setDelay, &Session::delayChanged);
    // A delay that is no number stops the cycle: the box shows it in the error colour.
    const auto markDelay = [&form](const QString& text) {
        const bool number = textnumber::toFloor(text).has_value();
        QPalette palette = form.interval->style()->standardPalette();
        if (!number) {
            palette.setColor(QPalette::Base, QColor(255, 192, 192));
        }
        form.interval->setPalette(palette);
    };
    markDelay(form.interval->text());
    QObject::connect(form.interval, &QLineEdit::textChanged, form.interval, markDelay);

    session.setCycle(form.CycleUrls->value());
    QObject::connect(form.CycleUrls, &CheckBox::clicked3, &session, &Session::setCycle);
    QObject::connect(&session, &Session::cycleChanged, form.CycleUrls, [&form](int value) {
        if (form.CycleUrls->value() != value) {
            form.CycleUrls->setValue(value);
        }
    });

    // The box's list is the site list itself; its text is what the user types, taken by the
    // session when an address is chosen, and the session's address where the session sets it.
    QComboBox* box = form.cboAddress;
    box->setModel(&session.siteList());
    QObject::connect(&session, &Session::addressChanged, box, [box](const QString& text) {
        if (box->currentText() != text) {
            box->setEditText(text);
        }
    });
    QObject::connect(&session, &Session::entrySelected, box, [box](int index) {
        box->setCurrentIndex(index);
        box->setEditText(box->itemText(index));
    });
    QObject::connect(&session, &Session::stepping, &form,
                     [&form](int index) { form.setCaption(QString::number(index)); });
    QObject::connect(&session, &Session::loadStarting, form.timTimer,
                     [&form] { form.timTimer->start(); });
}
