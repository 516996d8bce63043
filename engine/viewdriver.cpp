#include "viewdriver.h"

#include "elementscripts.h"
#include "enginepage.h"
#include "keynames.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {
Qt::MouseButton buttonOf(const QString& name) {
    if (name == u"auxiliary"_s) {
        return Qt::MiddleButton;
    }
    if (name == u"secondary"_s) {
        return Qt::RightButton;
    }
    if (name == u"back"_s) {
        return Qt::BackButton;
    }
    if (name == u"forward"_s) {
        return Qt::ForwardButton;
    }
    return Qt::LeftButton;
}
} // namespace

ViewDriver::ViewDriver(EnginePage& page, QWebEngineView& view)
    : QObject(&page), m_page(page), m_view(&view) {}

bool ViewDriver::takesInput() const {
    return m_view != nullptr;
}

QObject* ViewDriver::target() const {
    if (!m_view) {
        return nullptr;
    }
    QWidget* proxy = m_view->focusProxy();
    return proxy ? proxy : m_view.data();
}

void ViewDriver::run(const QString& script, bool pageWorld,
                     std::function<void(const QVariant&)> answer) {
    QWebEnginePage* page = m_page.page();
    // An answer that never comes (the page went) is answered with nothing.
    auto once = std::make_shared<std::function<void(const QVariant&)>>(std::move(answer));
    QPointer<QWebEnginePage> guard(page);
    page->runJavaScript(
        script, pageWorld ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld,
        [once](const QVariant& value) {
            if (*once) {
                auto call = std::exchange(*once, {});
                call(value);
            }
        });
    // A page replaced before it answered never answers: the step asks again at its next look.
    QTimer::singleShot(2000, this, [once] {
        if (*once) {
            auto call = std::exchange(*once, {});
            call(QVariant());
        }
    });
}

void ViewDriver::find(const journey::Step& step, bool scroll,
                      std::function<void(std::optional<Element>)> answer) {
    run(elementscripts::find(step.selectors, step.frame, scroll), false,
        [answer = std::move(answer)](const QVariant& value) {
            const auto found = elementscripts::elementOf(value);
            if (!found) {
                answer(std::nullopt);
                return;
            }
            answer(Element{found->alternative, found->box, found->visible, found->editable,
                           found->select});
        });
}

void ViewDriver::count(const journey::Step& step, std::function<void(std::optional<int>)> answer) {
    run(elementscripts::count(step.selectors, step.frame, step.visible, step.properties,
                              step.attributes),
        false, [answer = std::move(answer)](const QVariant& value) {
            answer(elementscripts::countOf(value));
        });
}

void ViewDriver::prepareChange(const journey::Step& step, std::function<void(Prepared)> answer) {
    run(elementscripts::prepareChange(step.selectors, step.frame, step.value), false,
        [answer = std::move(answer)](const QVariant& value) {
            const QString said = value.toString();
            answer(said == u"type"_s        ? Prepared::type
                   : said == u"selected"_s  ? Prepared::selected
                   : said == u"no option"_s ? Prepared::noOption
                                            : Prepared::none);
        });
}

void ViewDriver::scroll(const journey::Step& step, std::function<void(bool)> answer) {
    run(elementscripts::scroll(step.selectors, step.frame, step.x, step.y), false,
        [answer = std::move(answer)](const QVariant& value) { answer(value.toBool()); });
}

void ViewDriver::expression(const QString& expression,
                            std::function<void(std::optional<bool>)> answer) {
    const quint64 id = ++m_expressions;
    run(elementscripts::expression(id, expression), true, [](const QVariant&) {});
    run(elementscripts::expressionResult(id), true,
        [answer = std::move(answer)](const QVariant& value) {
            answer(elementscripts::expressionOf(value));
        });
}

void ViewDriver::mouse(const journey::Step& step, QPointF at) {
    if (!m_view) {
        return;
    }
    // CSS pixels of the page are the view's pixels at its zoom.
    const QPointF point = at * m_page.page()->zoomFactor();
    QWidget* under = m_view->childAt(point.toPoint());
    if (!under) {
        under = qobject_cast<QWidget*>(target());
    }
    if (!under) {
        return;
    }
    const QPointF local = under->mapFrom(m_view.data(), point);
    const QPointF global = under->mapToGlobal(local);
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, local, local, global, button, held, m_modifiers);
        QApplication::sendEvent(under, &event);
    };
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    m_pointer = point;
    if (step.type == journey::StepType::hover) {
        return;
    }
    focusView();
    const Qt::MouseButton button = buttonOf(step.button);
    const int clicks = step.type == journey::StepType::doubleClick ? 2 : 1;
    for (int i = 0; i < clicks; ++i) {
        send(i == 0 ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick, button, button);
        send(QEvent::MouseButtonRelease, button, Qt::NoButton);
    }
}

void ViewDriver::focusView() {
    auto* widget = qobject_cast<QWidget*>(target());
    if (!widget || widget->hasFocus()) {
        return;
    }
    widget->setFocus(Qt::OtherFocusReason);
    if (!widget->hasFocus()) {
        // A window that is not active (one off screen) gives no focus: the page hears it all
        // the same, as the view's own.
        QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(widget, &focus);
    }
}

bool ViewDriver::key(const QString& name, bool down) {
    const std::optional<KeyName> key = keyNamed(name);
    if (!key) {
        return false;
    }
    QObject* to = target();
    if (!to) {
        return true;
    }
    focusView();
    if (down) {
        m_modifiers |= key->modifier;
    }
    // Shift is held: the key types its capital.
    const QString text = (m_modifiers & Qt::ShiftModifier) ? key->text.toUpper() : key->text;
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key->key, m_modifiers, text);
    QApplication::sendEvent(to, &event);
    if (!down) {
        m_modifiers &= ~Qt::KeyboardModifiers(key->modifier);
    }
    return true;
}

void ViewDriver::type(const QString& text) {
    QObject* to = target();
    if (!to) {
        return;
    }
    focusView();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character of two halves is one key.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString typed = text.mid(i, length);
        i += length - 1;
        const std::optional<KeyName> key = keyNamed(typed);
        const Qt::Key code = key ? key->key : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, code, m_modifiers, typed);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, code, m_modifiers, typed);
        QApplication::sendEvent(to, &release);
    }
}

void ViewDriver::setViewport(int width, int height) {
    // A view in the window keeps the size the window gives it.
    if (m_view && m_view->isWindow() && width > 0 && height > 0) {
        m_view->resize(width, height);
    }
}

void ViewDriver::freshVisit() {
    // The page shown goes at the next navigation, and with it the view's inner widget. Were that
    // widget to have the focus then, the toolkit would pass the focus on as a Tab would, and the
    // engine would give the new page a Tab key of its own (a trusted keydown no recording has).
    if (auto* widget = qobject_cast<QWidget*>(target()); widget && widget->hasFocus()) {
        widget->clearFocus();
    }
    m_page.freshVisit();
}
