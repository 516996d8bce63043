/*
 * Drives one recorded journey through a browser, step by step. start() resets the state and calls
 * beginStep(), which opens the step's line on the tracker and calls act(). act() either does the
 * step at once (keys, viewport, close, the navigate call) or sets what the step waits for, and
 * poll() then asks the page driver, asynchronously, until the wait is met or the step's timeout
 * passes, re-armed every pollMs through again(). succeed() closes the line and begins the next
 * step, while fail() and cutOff() go through end(), which closes the last line, tells the tracker
 * the journey is done and emits finished. A generation counter, raised at every step change and
 * end, lets a driver answer that arrives late see it belongs to an earlier wait and drop itself;
 * m_asked keeps at most one question to the page out at a time.
 */
#include "journeyrunner.h"

#include "browser.h"

using namespace Qt::StringLiterals;

namespace {
// The same document's address, whatever a trailing slash or a fragment make of it.
QString comparable(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFragment | QUrl::StripTrailingSlash)
        .toString(QUrl::FullyEncoded);
}
} // namespace

JourneyRunner::JourneyRunner(Browser& browser, PageDriver& driver, QObject* parent)
    : QObject(parent), m_browser(browser), m_driver(driver) {
    // Single-shot: a poll arms at most one more through again(), so polls never pile up while an
    // answer from the page is still out.
    m_poll.setSingleShot(true);
    m_poll.setInterval(pollMs);
    connect(&m_poll, &QTimer::timeout, this, &JourneyRunner::poll);
}

void JourneyRunner::start(const QString& name, const journey::Recording& written,
                          const journey::Recording& run) {
    // Starting during a run ends that run first, its step cut off, so the old run's last line and
    // its finished(false) come before its state is replaced.
    if (m_running) {
        cutOff(LoadTracker::stepEnded);
    }
    m_name = name;
    m_written = written;
    m_run = run;
    m_index = 0;
    m_running = true;
    // A recording with no steps completes at once with finished(true): no step line opens and no
    // fresh visit is made.
    if (m_run.steps.isEmpty()) {
        m_running = false;
        emit finished(true);
        return;
    }
    // The first visit is prepared before the first step's line opens.
    m_driver.freshVisit();
    beginStep();
}

void JourneyRunner::cutOff(QLatin1StringView why) {
    if (!m_running) {
        return;
    }
    end(LoadOutcome::cutOff, QString(why));
}

void JourneyRunner::beginStep() {
    // The label and type the line quotes come from the written step, so values put in from the
    // user's row never reach the results.
    const journey::Step& shown = m_written.steps[m_index];
    // Raising the generation here makes any answer still pending from the step before fail its
    // current() check.
    ++m_generation;
    m_wait = Wait::nothing;
    m_seenHidden = false;
    m_asked = false;
    m_inputAt = 0;
    m_loadsAtInput = 0;
    LoadTracker::Step step;
    step.journey = m_name;
    step.number = m_index + 1;
    step.type = shown.typeName;
    step.label = shown.label();
    step.steps = static_cast<int>(m_written.steps.size());
    m_browser.tracker().beginStep(step);
    m_stepClock.start();
    emit stepStarted(step.number, step.steps, step.label);
    act();
}

bool JourneyRunner::timedOut() const {
    // The timeout is the run recording's for this step, measured on the clock started in
    // beginStep().
    return m_stepClock.elapsed() >= m_run.timeoutOf(m_run.steps[m_index]);
}

QString JourneyRunner::selectorText() const {
    const journey::Step& step = m_written.steps[m_index];
    // With no selectors the text is "the page"; otherwise the first selector's parts joined, e.g.
    // ["#form", "button"] gives "#form >> button".
    return step.selectors.isEmpty() ? u"the page"_s : step.selectors.first().join(u" >> "_s);
}

// The step's own doing; what it then waits for is looked at by poll().
void JourneyRunner::act() {
    using journey::StepType;
    // The step acted on is the run's, with the user's values put in; the messages below quote the
    // written step instead.
    const journey::Step& step = m_run.steps[m_index];
    switch (step.type) {
    case StepType::navigate:
        // A navigation counts as acted when issued, and the loads already counted are noted so
        // only a load begun after this one satisfies Wait::load.
        m_browser.tracker().stepActed();
        m_loadsAtInput = m_browser.tracker().stepLoads();
        m_browser.Navigate(step.url);
        m_wait = Wait::load;
        break;
    case StepType::click:
    case StepType::doubleClick:
    case StepType::hover:
        m_wait = Wait::element;
        break;
    case StepType::change:
        m_wait = Wait::change;
        break;
    case StepType::waitForElement:
        m_wait = Wait::count;
        break;
    case StepType::waitForExpression:
        m_wait = Wait::expression;
        break;
    case StepType::scroll:
        m_wait = Wait::scroll;
        break;
    case StepType::keyDown:
    case StepType::keyUp:
        // JourneyBook::read leaves keys holding "{{" unchecked, so a key filled in from the user's
        // row is judged only here; an unknown one fails the step.
        if (!m_driver.key(step.key, step.type == StepType::keyDown)) {
            fail(u"VanTrel does not know the key %1"_s.arg(m_written.steps[m_index].key));
            return;
        }
        afterInput();
        return;
    case StepType::setViewport:
        // These steps need no waiting and succeed at once; a close also ends the journey, in
        // succeed().
        m_driver.setViewport(step.width, step.height);
        succeed();
        return;
    case StepType::close:
        succeed();
        return;
    }
    // A waiting step takes its first look now rather than pollMs later.
    poll();
}

void JourneyRunner::again() {
    // Restarting the single-shot timer puts the next poll pollMs (50 ms) from now; an armed start
    // is replaced, not added to.
    m_poll.start();
}

void JourneyRunner::afterInput() {
    m_browser.tracker().stepActed();
    // The grace for a navigation to begin is counted from this moment on the step's clock.
    m_inputAt = m_stepClock.elapsed();
    // Settle works as load does, ending once a load begun after the input closes, but unlike load
    // it may also end with no load at all.
    m_wait = Wait::settle;
    again();
}

void JourneyRunner::poll() {
    // While a question to the page is out, a poll does nothing: that answer's callback calls
    // again() or ends the step itself.
    if (!m_running || m_asked) {
        return;
    }
    const journey::Step& step = m_run.steps[m_index];
    const quint64 generation = m_generation;
    const int timeout = m_run.timeoutOf(step);
    // An answer that comes after the step moved on, or the journey ended, is no answer.
    const auto current = [this, generation] {
        // Any answer closes the question, current or stale; true only if the journey still runs
        // and the generation has not moved since the question went out.
        m_asked = false;
        return m_running && generation == m_generation;
    };
    LoadTracker& tracker = m_browser.tracker();
    switch (m_wait) {
    case Wait::nothing:
        return;
    case Wait::settle:
    case Wait::load: {
        // Loaded means a load began in this step after the input and none is open now, e.g.
        // stepLoads 3 against m_loadsAtInput 2, nothing open.
        const bool loaded = tracker.stepLoads() > m_loadsAtInput && !tracker.stepLoadOpen();
        if (loaded) {
            // The navigation assertion is judged once the load has closed; a wrong page fails the
            // step rather than waiting for another load.
            if (step.navigation && !pageMatches(*step.navigation)) {
                const journey::NavigationAssert& wanted = *m_written.steps[m_index].navigation;
                fail(wanted.url.isEmpty()
                         ? u"expected a page titled %1, another came"_s.arg(wanted.title)
                         : u"expected a navigation to %1, the page went elsewhere"_s.arg(
                               wanted.url));
                return;
            }
            succeed();
            return;
        }
        if (timedOut()) {
            // At timeout: a load still open, or a navigate step that never finished one, fails as
            // not loaded; a settle step with no assertion succeeds; one with an assertion fails as
            // no navigation.
            if (tracker.stepLoadOpen() || m_wait == Wait::load) {
                fail(u"the page did not load within %1 ms"_s.arg(timeout));
            } else if (!step.navigation) {
                succeed();
            } else {
                fail(u"expected a navigation to %1, none came"_s.arg(
                    m_written.steps[m_index].navigation->url));
            }
            return;
        }
        // Waiting goes on while a load began or is open, for a navigate step, for a step asserting
        // a navigation, or within navigationGraceMs of input: a click 120 ms ago that began
        // nothing ends the step.
        const bool waiting = tracker.stepLoads() > m_loadsAtInput || tracker.stepLoadOpen() ||
                             m_wait == Wait::load || step.navigation ||
                             m_stepClock.elapsed() - m_inputAt < navigationGraceMs;
        if (waiting) {
            again();
        } else {
            succeed(); // no navigation came of it: the step ended with its input
        }
        return;
    }
    case Wait::element:
    case Wait::change:
    case Wait::scroll:
    case Wait::count:
    case Wait::expression:
        break;
    }
    // The waits that question the page time out here, before another question goes out.
    if (timedOut()) {
        if (m_wait == Wait::count) {
            // A waitForElement of ">= 1" gets the plain no-match message; other counts name the
            // comparison, e.g. "were not < 3 within 5000 ms".
            fail(step.count == 1 && step.op == u">="_s
                     ? u"no element matches %1 within %2 ms"_s.arg(selectorText(),
                                                                   QString::number(timeout))
                     : u"the elements matching %1 were not %2 %3 within %4 ms"_s.arg(
                           selectorText(), step.op, QString::number(step.count),
                           QString::number(timeout)));
        } else if (m_wait == Wait::expression) {
            fail(u"expression stayed false for %1 ms"_s.arg(timeout));
        } else if (m_seenHidden) {
            fail(u"%1 stayed hidden for %2 ms"_s.arg(selectorText(), QString::number(timeout)));
        } else {
            fail(u"no element matches %1 within %2 ms"_s.arg(selectorText(),
                                                             QString::number(timeout)));
        }
        return;
    }
    // Raised before asking; each callback clears it through current(), or through its own handler
    // on the change path.
    m_asked = true;
    switch (m_wait) {
    case Wait::element:
        m_driver.find(step, true, [this, current](std::optional<PageDriver::Element> element) {
            if (!current()) {
                return;
            }
            // A hidden element is remembered for the timeout message and then looked for again on
            // the next poll.
            if (!element || !element->visible) {
                m_seenHidden = m_seenHidden || element.has_value();
                again();
                return;
            }
            const journey::Step& taken = m_run.steps[m_index];
            // The recorded offset is from the element's top left; without one, its middle.
            const QPointF at =
                element->box.topLeft() + QPointF(taken.offsetX.value_or(element->box.width() / 2),
                                                 taken.offsetY.value_or(element->box.height() / 2));
            // Loads are counted just before the input, so only a navigation that this input begins
            // is waited for.
            m_loadsAtInput = m_browser.tracker().stepLoads();
            m_driver.mouse(taken, at);
            afterInput();
        });
        return;
    case Wait::change:
        m_driver.find(step, true, [this, current](std::optional<PageDriver::Element> element) {
            if (!current()) {
                return;
            }
            if (!element || !element->visible) {
                m_seenHidden = m_seenHidden || element.has_value();
                again();
                return;
            }
            // A second question goes out inside find's answer, so m_asked is raised again and the
            // handler checks the generation itself, as current() served the first question alone.
            m_asked = true;
            const quint64 asked = m_generation;
            m_driver.prepareChange(
                m_run.steps[m_index], [this, asked](PageDriver::Prepared prepared) {
                    m_asked = false;
                    if (!m_running || asked != m_generation) {
                        return;
                    }
                    // none looks again on a later poll; noOption fails at once; type types the
                    // run's value, then settles; selected goes straight to settling with no
                    // typing.
                    switch (prepared) {
                    case PageDriver::Prepared::none:
                        again();
                        return;
                    case PageDriver::Prepared::noOption:
                        fail(u"no option of %1 has the value given"_s.arg(selectorText()));
                        return;
                    case PageDriver::Prepared::type:
                        m_loadsAtInput = m_browser.tracker().stepLoads();
                        m_driver.type(m_run.steps[m_index].value);
                        afterInput();
                        return;
                    case PageDriver::Prepared::selected:
                        m_loadsAtInput = m_browser.tracker().stepLoads();
                        afterInput();
                        return;
                    }
                });
        });
        return;
    case Wait::scroll:
        m_driver.scroll(step, [this, current](bool done) {
            if (!current()) {
                return;
            }
            // A scroll not yet done is tried again on the next poll, until the timeout.
            if (done) {
                afterInput();
            } else {
                again();
            }
        });
        return;
    case Wait::count:
        m_driver.count(step, [this, current](std::optional<int> count) {
            if (!current()) {
                return;
            }
            const journey::Step& waited = m_run.steps[m_index];
            // No count from the page counts as unmet; otherwise the count is compared with the
            // step's operator, e.g. 3 against ">= 1" is met.
            if (count && journey::satisfies(*count, waited.op, waited.count)) {
                // The step's moment of acting is marked only once its wait is met.
                m_browser.tracker().stepActed();
                succeed();
            } else {
                again();
            }
        });
        return;
    case Wait::expression:
        m_driver.expression(step.expression, [this, current](std::optional<bool> truth) {
            if (!current()) {
                return;
            }
            // No answer counts as false, so the wait goes on until the timeout.
            if (truth.value_or(false)) {
                m_browser.tracker().stepActed();
                succeed();
            } else {
                again();
            }
        });
        return;
    default:
        // Reached by no wait that poll() gets this far with; clearing m_asked keeps later polls
        // from being blocked.
        m_asked = false;
        return;
    }
}

bool JourneyRunner::pageMatches(const journey::NavigationAssert& wanted) const {
    // Each part given must match; an empty url or title is not checked, so an assertion with both
    // empty matches any page.
    if (!wanted.url.isEmpty()) {
        const Outcome<QString> shown = m_browser.LocationURL();
        // An address the browser cannot give counts as a mismatch.
        if (!shown.ok() || comparable(QUrl(shown.value())) != comparable(QUrl(wanted.url))) {
            return false;
        }
    }
    if (!wanted.title.isEmpty()) {
        const Outcome<QString> title = m_browser.LocationName();
        if (!title.ok() || title.value() != wanted.title) {
            return false;
        }
    }
    return true;
}

void JourneyRunner::succeed() {
    // A close step ends the journey even where steps follow it.
    const bool last =
        m_index + 1 >= m_run.steps.size() || m_run.steps[m_index].type == journey::StepType::close;
    if (last) {
        end(LoadOutcome::ok, {});
        return;
    }
    // The generation is raised and the timer stopped before the line closes, so no answer or poll
    // of this step acts on the next one.
    ++m_generation;
    m_poll.stop();
    // The third argument is false here, while the step goes on to another, and true in end(), for
    // the journey's last line.
    m_browser.tracker().endStep(LoadOutcome::ok, {}, false, {});
    ++m_index;
    beginStep();
}

void JourneyRunner::fail(const QString& reason) {
    end(LoadOutcome::failed, reason);
}

void JourneyRunner::end(LoadOutcome outcome, const QString& reason) {
    // Answers are voided, polling stopped and the state cleared before the tracker is told and
    // finished is emitted, so a slot on finished may call start() on a runner already idle.
    ++m_generation;
    m_poll.stop();
    m_wait = Wait::nothing;
    m_asked = false;
    m_running = false;
    m_browser.tracker().endStep(outcome, reason, true, {});
    m_browser.tracker().journeyDone();
    emit finished(outcome == LoadOutcome::ok);
}
