#pragma once

#include "programinfo.h"

#include <memory>

class AddressBar;
class BrowserControl;
class Clipboard;
class CycleDriver;
class FrmBrowser;
class Launcher;
struct LoadRecord;
class Layout;
class LoadStatistics;
class LoadStats;
class LoadTimeGraph;
class MessageBox;
class NavigateComplete;
class Opener;
class ProcessStarter;
class Recorder;
class Report;
class ResultsFile;
class Session;
class SessionBinding;
class SettingsStore;
class SiteListFile;
class Snapshot;
class SnapshotCommands;
class Startup;
class StatisticsWindow;

// What the program reaches outside itself. A null message box or opener means the real one.
struct Services {
    SettingsStore& store;
    ProcessStarter& starter;
    Clipboard& clipboard;
    MessageBox* messages = nullptr;
    ProgramInfo program;
    Opener* opener = nullptr;
};

// The program with its window: the session it shows, the window, the small classes that handle
// the window's events, the results of the run, and the wiring between them. It holds no
// behaviour of its own.
class Program {
public:
    // The window takes the browser control; the session drives the control's browser.
    Program(BrowserControl* browser, Services services);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up, then the first display.
    void start();

    Session& session() { return *m_session; }
    FrmBrowser& form() { return *m_form; }
    AddressBar& addressBar() { return *m_addressBar; }
    NavigateComplete& navigateComplete() { return *m_navigateComplete; }
    SiteListFile& siteList() { return *m_siteList; }
    CycleDriver& cycle() { return *m_cycle; }
    LoadTimeGraph& graph() { return *m_graph; }
    LoadStats& stats() { return *m_stats; }
    Snapshot& snapshot() { return *m_snapshot; }
    SnapshotCommands& snapshotCommands() { return *m_snapshotCommands; }
    Startup& startup() { return *m_startup; }
    Layout& layout() { return *m_layout; }
    Launcher& launcher() { return *m_launcher; }
    Report& report() { return *m_report; }
    ResultsFile& results() { return *m_results; }
    Recorder& recorder() { return *m_recorder; }
    // "View > Statistics", made when first asked for.
    StatisticsWindow& statisticsWindow();
    // Shows it beside the main window; `activate` gives it the focus, as the menu does.
    void showStatistics(bool activate = true);
    // Loads that failed or got an error status, so far.
    int failures() const { return m_failed + m_httpErrors; }

private:
    void connectJourneys();
    void connectControls();
    void connectMenus();
    void noteFailure(const LoadRecord& record);

    // Declared in the order they are made, so that they go in the reverse one: the window, and
    // with it every connection to the handlers, before the handlers; the results last.
    std::unique_ptr<ResultsFile> m_results;
    std::unique_ptr<Report> m_report;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<MessageBox> m_ownMessages;
    std::unique_ptr<Opener> m_ownOpener;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<AddressBar> m_addressBar;
    std::unique_ptr<NavigateComplete> m_navigateComplete;
    std::unique_ptr<SiteListFile> m_siteList;
    std::unique_ptr<CycleDriver> m_cycle;
    std::unique_ptr<LoadTimeGraph> m_graph;
    std::unique_ptr<Snapshot> m_snapshot;
    std::unique_ptr<LoadStats> m_stats;
    std::unique_ptr<SnapshotCommands> m_snapshotCommands;
    std::unique_ptr<Startup> m_startup;
    std::unique_ptr<Layout> m_layout;
    std::unique_ptr<Launcher> m_launcher;
    std::unique_ptr<SessionBinding> m_binding;
    std::unique_ptr<FrmBrowser> m_form;
    Clipboard* m_clipboard = nullptr;
    MessageBox* m_messages = nullptr;
    StatisticsWindow* m_statisticsWindow = nullptr; // a child window of the form
    int m_failed = 0;     // loads that failed, as the statistics' Failed column counts them
    int m_httpErrors = 0; // and those that got an error status
};
