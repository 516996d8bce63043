#include "program.h"

#include "addressbar.h"
#include "browser.h"
#include "browsercontrol.h"
#include "checkbox.h"
#include "cycledriver.h"
#include "frmbrowser.h"
#include "journeys.h"
#include "launcher.h"
#include "layout.h"
#include "loadrecord.h"
#include "loadstatistics.h"
#include "loadstats.h"
#include "loadtimegraph.h"
#include "navigatecomplete.h"
#include "opener.h"
#include "picturebox.h"
#include "qtmessagebox.h"
#include "recorder.h"
#include "report.h"
#include "resultsfile.h"
#include "session.h"
#include "sessionbinding.h"
#include "sitelistfile.h"
#include "snapshot.h"
#include "snapshotcommands.h"
#include "startup.h"
#include "statisticswindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

Program::Program(BrowserControl* browser, Services services) {
    const ProgramInfo& program = services.program;
    m_results = std::make_unique<ResultsFile>(ResultsFile::newPath(program.folder));
    m_report = std::make_unique<Report>();
    m_recorder = std::make_unique<Recorder>(m_results.get(), *m_report);
    m_session = std::make_unique<Session>(browser->browser());
    m_session->setUser(1);
    browser->browser().tracker().setActiveUsers(1);
    m_form = std::make_unique<FrmBrowser>(browser);
    FrmBrowser& form = *m_form;
    if (!services.messages) {
        m_ownMessages = std::make_unique<QtMessageBox>(&form);
        services.messages = m_ownMessages.get();
    }
    MessageBox& messages = *services.messages;
    m_messages = &messages;
    if (!services.opener) {
        m_ownOpener = std::make_unique<QtOpener>(messages);
        services.opener = m_ownOpener.get();
    }
    Opener& opener = *services.opener;
    Session& session = *m_session;

    // Each subsystem is given the part of the window it uses.
    Caption& caption = form.captionBar();
    m_addressBar = std::make_unique<AddressBar>(form.cboAddress, session);
    m_navigateComplete = std::make_unique<NavigateComplete>(
        NavigateCompleteView{form.cboAddress, form.ErrorCount, caption}, session, messages);
    m_siteList = std::make_unique<SiteListFile>(SiteListView{form.cboAddress, form.LinkPath},
                                                session, services.store, opener, messages, program);
    m_cycle = std::make_unique<CycleDriver>(CycleView{form.interval, form.CycleUrls}, session,
                                            services.store);
    m_graph = std::make_unique<LoadTimeGraph>(GraphView{form.LoadGraph, form.state});
    m_snapshot =
        std::make_unique<Snapshot>(SnapshotView{&form, form.centralWidget(), form.WebControl,
                                                form.docbgrd, form.cboAddress, form.snapshot},
                                   services.clipboard, program);
    m_clipboard = &services.clipboard;
    m_stats = std::make_unique<LoadStats>(LoadStatsView{form.Snapshots, form.timTimer, caption},
                                          session, *m_graph, *m_snapshot);
    m_snapshotCommands = std::make_unique<SnapshotCommands>(*m_snapshot, opener, messages, program);
    m_startup = std::make_unique<Startup>(form, session, services.store, *m_siteList, program);
    m_layout = std::make_unique<Layout>(form, services.store);
    m_launcher = std::make_unique<Launcher>(services.starter, opener, messages, program);
    m_binding = std::make_unique<SessionBinding>(form, session);

    // Every load that closes is kept; a results line that cannot be written is said once,
    // after the load's end has been handled (no message waits inside it).
    const LoadTracker& loads = browser->browser().tracker();
    QObject::connect(&loads, &LoadTracker::lineReady, m_recorder.get(), &Recorder::take);
    QObject::connect(&loads, &LoadTracker::lineReady, &form,
                     [this](const LoadRecord& record) { noteFailure(record); });
    QObject::connect(
        m_recorder.get(), &Recorder::writeFailed, &form,
        [&messages](const QString& path, const QString& reason) {
            messages.show(u"The results of this run cannot be written to \"%1\": %2. The load "
                          u"test goes on; the lines not written are lost."_s.arg(path, reason));
        },
        Qt::QueuedConnection);

    connectJourneys();
    connectControls();
    connectMenus();
}

// A journey entry runs its recording, read from its file each time it runs (so that an edited
// recording runs as it is now), in the folder of the site list shown. Its values ({{user}})
// come from the first row of the data file beside it, named as the recording with .csv. Each
// step names itself in the caption; a journey that cannot run says why.
void Program::connectJourneys() {
    Session& session = *m_session;
    session.setJourneys([this](const QString& name) -> std::variant<Session::Journey, QString> {
        const QString folder =
            QFileInfo(m_siteList->resolve(m_form->LinkPath->text())).absolutePath();
        const QString path = journeys::pathOf(name, folder);
        auto read = JourneyBook::load(path);
        if (const QString* problem = std::get_if<QString>(&read)) {
            return u"The journey %1 cannot run: %2"_s.arg(name, *problem);
        }
        auto written = std::make_shared<const journey::Recording>(
            std::get<journey::Recording>(std::move(read)));
        if (written->placeholders().isEmpty()) {
            return Session::Journey{written, written};
        }
        const QFileInfo recording(path);
        const QString dataPath = recording.dir().filePath(recording.completeBaseName() + u".csv"_s);
        QFile file(dataPath);
        if (!file.open(QIODevice::ReadOnly)) {
            return u"The journey %1 uses {{%2}}: give the values in %3 (a header line and a row)"_s
                .arg(name, written->placeholders().join(u"}}, {{"_s), dataPath);
        }
        auto rows = journey::readDataRows(file);
        if (const QString* problem = std::get_if<QString>(&rows)) {
            return u"The journey %1 cannot run: %2: %3"_s.arg(name, dataPath, *problem);
        }
        const journey::DataRows& data = std::get<journey::DataRows>(rows);
        if (const QStringList missing = journey::missingColumns(*written, &data);
            !missing.isEmpty()) {
            return u"The journey %1 cannot run: %2 has no column %3"_s.arg(name, dataPath,
                                                                           missing.join(u", "_s));
        }
        return Session::Journey{written, std::make_shared<const journey::Recording>(
                                             journey::withRow(*written, data.rowFor(1)))};
    });
    Caption& caption = m_form->captionBar();
    QObject::connect(&session, &Session::journeyStep, m_form.get(),
                     [&caption, &session] { caption.set(session.journeyCaption()); });
    QObject::connect(
        &session, &Session::journeyRefused, m_form.get(),
        [this](const QString& message) { m_messages->show(message); }, Qt::QueuedConnection);
}

Program::~Program() {
    // The load under way is the run's last: it is kept before the window goes, and so is every
    // line still waiting for its page's final figures (with the figures it has).
    m_session->endRun();
    m_session->flushLines();
    m_form.reset();
}

StatisticsWindow& Program::statisticsWindow() {
    if (!m_statisticsWindow) {
        m_statisticsWindow = new StatisticsWindow(*m_report, *m_clipboard, m_form.get());
        m_statisticsWindow->setReportFolder(QFileInfo(m_results->path()).absolutePath());
    }
    return *m_statisticsWindow;
}

// Beside the main window on its screen: to its right, else to its left, else below it; where
// none of them has room for the whole table, on the side with the most room, narrower (its
// table scrolls), and never over the main window.
void Program::showStatistics(bool activate) {
    StatisticsWindow& window = statisticsWindow();
    if (!window.isVisible()) {
        const QRect main = m_form->frameGeometry();
        const QRect room = m_form->screen() ? m_form->screen()->availableGeometry() : QRect();
        constexpr int gap = 8;
        constexpr int narrowest = 320;
        // A frame of the window manager's own around it, as the main window has.
        const QSize frame = main.size() - m_form->geometry().size();
        const int wanted = window.widthNeeded() + frame.width();
        const int height = window.height() + frame.height();
        const int right = room.right() - main.right() - gap;
        const int left = main.left() - gap - room.left();
        const int below = room.bottom() - main.bottom() - gap;
        int width = wanted;
        QPoint at;
        if (right >= wanted) {
            at = QPoint(main.right() + gap, main.top());
        } else if (left >= wanted) {
            at = QPoint(main.left() - gap - wanted, main.top());
        } else if (below >= height) {
            width = std::min(wanted, room.width());
            at = QPoint(std::min(main.left(), room.right() - width), main.bottom() + gap);
        } else if (std::max(right, left) >= narrowest) {
            width = std::max(right, left);
            at = right >= left ? QPoint(main.right() + gap, main.top())
                               : QPoint(room.left(), main.top());
        } else {
            width = std::min(wanted, room.width());
            at = main.topRight() + QPoint(gap, 0); // a screen too small: it may cover
        }
        window.resize(width - frame.width(), window.height());
        at.setX(std::max(room.left(), std::min(at.x(), room.right() - width)));
        at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - height)));
        window.move(at);
    }
    window.setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    window.show();
    if (activate) {
        window.raise();
        window.activateWindow();
    }
}

// Loads that do not end well count as views, not as errors: the first of them opens the
// statistics beside the window (without taking the focus), and "View > Statistics" counts
// them in the words of the statistics' columns, "HTTP errors" and "failed".
void Program::noteFailure(const LoadRecord& record) {
    if (record.outcome == LoadOutcome::failed) {
        ++m_failed;
    } else if (record.outcome == LoadOutcome::httpError) {
        ++m_httpErrors;
    } else {
        return;
    }
    QStringList counts;
    if (m_httpErrors > 0) {
        counts.append(m_httpErrors == 1 ? u"1 HTTP error"_s
                                        : u"%1 HTTP errors"_s.arg(m_httpErrors));
    }
    if (m_failed > 0) {
        counts.append(u"%1 failed"_s.arg(m_failed));
    }
    m_form->mStatistics->setText(u"S&tatistics (%1)"_s.arg(counts.join(u", "_s)));
    if (failures() == 1) {
        showStatistics(false);
    }
}

void Program::start() {
    m_startup->Form_Load();
    m_form->show();
}

void Program::connectControls() {
    FrmBrowser* form = m_form.get();
    Browser& browser = m_session->browser();
    QObject::connect(form, &FrmBrowser::resized, form, [this] { m_layout->Form_Resize(); });
    QObject::connect(form, &FrmBrowser::cboAddressClick, form,
                     [this] { m_addressBar->cboAddress_Click(); });
    QObject::connect(form, &FrmBrowser::cboAddressKeyPress, form,
                     [this](int key) { m_addressBar->cboAddress_KeyPress(key); });
    // Handled once the browser has done with the commit: a message the handler shows opens an
    // event loop of its own, and a step, a reload or a renderer's end run in it must not find
    // the browser half-way through its bookkeeping of the load.
    QObject::connect(
        &browser, &Browser::NavigateComplete2, form,
        [this] { m_navigateComplete->WebControl_NavigateComplete2(); }, Qt::QueuedConnection);
    QObject::connect(form->LinkPath, &QLineEdit::textChanged, form,
                     [this] { m_siteList->LinkPath_Change(); });
    QObject::connect(form->interval, &QLineEdit::textChanged, form,
                     [this] { m_cycle->interval_Change(); });
    QObject::connect(form->CycleUrls, &CheckBox::clicked3, form,
                     [this] { m_cycle->CycleUrls_Click(); });
    QObject::connect(form->LoadGraph, &PictureBox::mouseMoved, form,
                     [this](Qt::MouseButtons buttons, double x, double y) {
                         m_graph->LoadGraph_MouseMove(buttons, x, y);
                     });
    QObject::connect(form->Timer1, &QTimer::timeout, form, [this] { m_cycle->Timer1_Timer(); });
    QObject::connect(form->timTimer, &QTimer::timeout, form, [this] { m_stats->timTimer_Timer(); });
}

void Program::connectMenus() {
    FrmBrowser* form = m_form.get();
    const auto on = [form](QAction* item, auto handler) {
        QObject::connect(item, &QAction::triggered, form, handler);
    };
    // "Print" does nothing.
    on(form->mLaunchInstance, [this] { m_launcher->mLaunchInstance_Click(); });
    on(form->m5Instances, [this] { m_launcher->m5Instances_Click(); });
    on(form->mOpen, [this] { m_siteList->mOpen_Click(); });
    on(form->mSave, [this] { m_siteList->mSave_Click(); });
    on(form->msitelist, [this] { m_siteList->msitelist_Click(); });
    on(form->mSnapshot, [this] { m_snapshotCommands->mSnapshot_Click(); });
    on(form->mCache, [this] { m_startup->mCache_Click(); });
    on(form->mStatistics, [this] { showStatistics(); });
    on(form->mNextAddress, [this] { m_cycle->mNextAddress_Click(); });
    on(form->mhideshow, [this] { m_layout->mhideshow_Click(); });
    on(form->mDirectory, [this] { m_snapshotCommands->mDirectory_Click(); });
    on(form->m640x480, [this] { m_layout->sizeTo(640, 480); });
    on(form->m800x600, [this] { m_layout->sizeTo(800, 600); });
    on(form->m1024x768, [this] { m_layout->sizeTo(1024, 768); });
    on(form->m1280x1024, [this] { m_layout->sizeTo(1280, 1024); });
    on(form->mAboutTarnwell, [this] { m_launcher->mAboutTarnwell_Click(); });
    on(form->mProducts, [this] { m_launcher->mProducts_Click(); });
}
