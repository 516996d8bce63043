#include "session.h"

#include "browser.h"
#include "journeyrunner.h"
#include "journeys.h"
#include "textnumber.h"

using namespace Qt::StringLiterals;

Session::Session(Browser& browser, QObject* parent) : QObject(parent), m_browser(browser) {
    connect(&m_browser.tracker(), &LoadTracker::closed, this, &Session::countView);
}

Session::~Session() = default;

bool Session::journeyRunning() const {
    return m_runner && m_runner->running();
}

namespace {
// Sets a text and says so, when it changes.
template <typename Signal>
void change(Session* session, QString& field, const QString& text, Signal signal) {
    if (field != text) {
        field = text;
        emit(session->*signal)(text);
    }
}
} // namespace

void Session::setAddress(const QString& text) {
    change(this, m_address, text, &Session::addressChanged);
}
void Session::setSeconds(const QString& text) {
    // A load time is a 16-bit value: a counter beyond it, or one that is not a number, gives 0.
    m_browser.tracker().setSecondsCounted(textnumber::toFloor16(text).value_or(0));
    change(this, m_seconds, text, &Session::secondsChanged);
}

void Session::setUser(std::optional<int> user) {
    m_user = user;
    m_browser.tracker().setUser(user);
}
void Session::setViews(const QString& text) {
    change(this, m_views, text, &Session::viewsChanged);
}
void Session::setLoadTime(const QString& text) {
    change(this, m_loadTime, text, &Session::loadTimeChanged);
}
void Session::setDelay(const QString& text) {
    change(this, m_delay, text, &Session::delayChanged);
}

void Session::setCycle(int value) {
    if (m_cycle != value) {
        m_cycle = value;
        emit cycleChanged(value);
    }
}

void Session::tick() {
    // A counter that is not a number counts as 0.
    const qint64 counter = textnumber::toFloor(m_seconds).value_or(0) + 1;
    setSeconds(textnumber::plain(counter));

    if (journeyRunning()) {
        return; // a journey is not cut by the cycle: the next step waits for its end
    }
    // A delay that is not a number (emptied while the user types, say) takes no step.
    const auto delay = textnumber::toFloor(m_delay);
    if (!delay || *delay > counter) {
        return;
    }
    if (m_cycle == 1) {
        emit stepping(m_index);
        NextAddress();
    }
}

void Session::NextAddress() {
    if (m_list.count() <= 0) {
        return;
    }
    ++m_index;
    if (m_index >= m_list.count()) {
        m_index = 0;
    }
    select(m_index);
}

void Session::select(int index) {
    setAddress(m_list.entry(index));
    emit entrySelected(index);
    chooseAddress();
}

void Session::chooseAddress() {
    if (m_listUpdating) {
        return;
    }
    if (const std::optional<QString> journey = journeys::nameIn(m_address)) {
        runJourney(*journey);
        return;
    }
    if (m_runner) {
        m_runner->cutOff(LoadTracker::nextStep);
    }
    emit loadStarting();
    // The browser closes the load it has open as it navigates: that load keeps the seconds
    // counted for it, and the counter starts again for this one.
    m_browser.Navigate(m_address);
    setSeconds(u"0"_s);
}

void Session::confirmAddress() {
    chooseAddress();
    m_index = 0;
}

void Session::loadList(const QStringList& entries) {
    setSeconds(u"0"_s);
    m_list.clear();
    setAddress(QString());
    m_list.append(entries);
}

void Session::runJourney(const QString& name) {
    if (m_runner) {
        m_runner->cutOff(LoadTracker::nextStep);
    }
    const auto found = m_journeys ? m_journeys(name)
                                  : std::variant<Journey, QString>(u"no journeys can run here"_s);
    if (const QString* problem = std::get_if<QString>(&found)) {
        setSeconds(u"0"_s);
        emit journeyRefused(*problem);
        return;
    }
    PageDriver* driver = m_browser.driver();
    if (!driver || !driver->takesInput()) {
        setSeconds(u"0"_s);
        emit journeyRefused(
            u"the journey %1 cannot run: its input needs a view of the page"_s.arg(name));
        return;
    }
    if (!m_runner) {
        m_runner = std::make_unique<JourneyRunner>(m_browser, *driver);
        connect(m_runner.get(), &JourneyRunner::stepStarted, this,
                [this](int number, int steps, const QString& label) {
                    m_journeyCaption = u"Step %1 of %2: %3"_s.arg(QString::number(number),
                                                                  QString::number(steps), label);
                    emit journeyStep(number, steps, label);
                });
        connect(m_runner.get(), &JourneyRunner::finished, this, [this](bool completed) {
            setSeconds(u"0"_s); // the delay counts from the journey's end
            emit journeyEnded(completed);
        });
    }
    emit loadStarting();
    setSeconds(u"0"_s);
    const Journey& journey = std::get<Journey>(found);
    m_runner->start(name, *journey.written, *journey.run);
}

bool Session::busy() const {
    return journeyRunning() || m_browser.Busy();
}

void Session::cutOff(QLatin1StringView why) {
    if (m_runner) {
        m_runner->cutOff(why);
    }
    m_browser.cutOff(why);
}

void Session::endRun() {
    if (m_runner) {
        m_runner->cutOff(LoadTracker::runEnded);
    }
    m_browser.endRun();
}

bool Session::linesWaiting() const {
    return m_browser.tracker().linesWaiting();
}

void Session::flushLines() {
    m_browser.tracker().flush();
}

// A load that ended is a view; its record carries the seconds counted for it. Each step stands
// on its own: one that fails is skipped and the next runs.
void Session::countView(const LoadRecord& record) {
    if (!record.ended()) {
        return;
    }
    if (const auto views = textnumber::toFloor(m_views)) {
        setViews(textnumber::plain(*views + 1));
    }
    setLoadTime(textnumber::plain(record.seconds.value_or(0)));
    emit downloadComplete(record);
}
