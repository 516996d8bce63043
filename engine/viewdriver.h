#pragma once

#include "pagedriver.h"

#include <QObject>
#include <QPointer>

class EnginePage;
class QWebEngineView;

// Drives journeys in an engine page through the view that shows it: the page's scripts find
// the elements (elementscripts), and the mouse and the keys reach the page as a person's do,
// as the view's own input events, so that the page sees trusted input.
class ViewDriver final : public QObject, public PageDriver {
    Q_OBJECT
public:
    ViewDriver(EnginePage& page, QWebEngineView& view);

    bool takesInput() const override;
    void find(const journey::Step& step, bool scroll,
              std::function<void(std::optional<Element>)> answer) override;
    void count(const journey::Step& step, std::function<void(std::optional<int>)> answer) override;
    void prepareChange(const journey::Step& step, std::function<void(Prepared)> answer) override;
    void scroll(const journey::Step& step, std::function<void(bool)> answer) override;
    void expression(const QString& expression,
                    std::function<void(std::optional<bool>)> answer) override;
    void mouse(const journey::Step& step, QPointF at) override;
    bool key(const QString& name, bool down) override;
    void type(const QString& text) override;
    void setViewport(int width, int height) override;
    void freshVisit() override;

private:
    // Runs a script in the program's world (the page's, where `pageWorld`) of the page shown.
    void run(const QString& script, bool pageWorld, std::function<void(const QVariant&)> answer);
    QObject* target() const;
    // The page has the keyboard, as a person's click gives it.
    void focusView();

    EnginePage& m_page;
    QPointer<QWebEngineView> m_view;
    Qt::KeyboardModifiers m_modifiers;
    quint64 m_expressions = 0;
    QPointF m_pointer; // where the mouse is, in view pixels
};
