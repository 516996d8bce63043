#pragma once

#include "recording.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// What a journey needs of the page a browser shows, beside navigating: finding a step's element,
// and input that reaches the page as a person's does (through the view that shows it). Every
// answer comes later, on the event loop; a page that cannot answer (it is being replaced, its
// renderer ended) answers with nothing.
class PageDriver {
public:
    // The element a step names, in the top page's viewport (CSS pixels).
    struct Element {
        int alternative = 0; // the selector that matched
        QRectF box;
        bool visible = false;
        bool editable = false;
        bool select = false;
    };
    // What preparing a `change` step did.
    enum class Prepared { none, type, selected, noOption };

    virtual ~PageDriver() = default;

    // Whether input reaches the page as a person's: a view shows it.
    virtual bool takesInput() const = 0;
    // The step's element; `scroll` brings it into view first.
    virtual void find(const journey::Step& step, bool scroll,
                      std::function<void(std::optional<Element>)> answer) = 0;
    // How many elements the step's selectors match, as its waitForElement counts them.
    virtual void count(const journey::Step& step,
                       std::function<void(std::optional<int>)> answer) = 0;
    // Readies the step's element for its typed value: focused with its content selected, or,
    // for a list to choose from, the option chosen.
    virtual void prepareChange(const journey::Step& step, std::function<void(Prepared)> answer) = 0;
    // Scrolls the step's element, or the page, to the step's position.
    virtual void scroll(const journey::Step& step, std::function<void(bool)> answer) = 0;
    // Evaluates the page's own expression (in the page's world): its truth, or nothing for now.
    virtual void expression(const QString& expression,
                            std::function<void(std::optional<bool>)> answer) = 0;
    // A person's mouse at `at` (viewport CSS pixels): the step's click, double click or hover.
    virtual void mouse(const journey::Step& step, QPointF at) = 0;
    // A person's key going down or up; false for a key name it does not know.
    virtual bool key(const QString& name, bool down) = 0;
    // A person typing `text` into the element that has the focus.
    virtual void type(const QString& text) = 0;
    // The page is laid out for a viewport of this size.
    virtual void setViewport(int width, int height) = 0;
    // The next navigation is a first visit: no cookie, storage or cache of the visits before
    // (unless the cache is on, which keeps the one profile).
    virtual void freshVisit() = 0;
};
