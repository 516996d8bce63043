#pragma once

#include "programinfo.h"

#include <memory>

class AddressBar;
class BrowserControl;
class Clipboard;
class CycleDriver;
class FrmBrowser;
class Launcher;
class LoadRecorder;
class LoadStatistics;
class ResultsFile;
class StatisticsWindow;
class Layout;
class LoadStats;
class LoadTimeGraph;
class MessageBox;
class NavigateComplete;
class Opener;
class ProcessStarter;
class SettingsStore;
class SiteListFile;
class Snapshot;
class SnapshotCommands;
class Startup;

// What the program reaches outside itself. A null message box or opener means the real one.
struct Services {
    SettingsStore& store;
    ProcessStarter& starter;
    Clipboard& clipboard;
    MessageBox* messages = nullptr;
    ProgramInfo program;
    Opener* opener = nullptr;
    // Where the results and the snapshots go. Empty: a new file under the program folder's
    // results/, and the program folder.
    QString resultsFile{};
    QString snapshotFolder{};
};

// The whole program: the window, the small classes that handle its events, and the wiring
// between them. It holds no behaviour of its own.
class Program {
public:
    Program(BrowserControl* browser, Services services);
    ~Program();

    // Start-up, then the first display.
    void start();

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
    LoadStatistics& statistics() { return *m_statistics; }
    ResultsFile& results() { return *m_results; }
    // "View > Statistics", made when first asked for.
    StatisticsWindow& statisticsWindow();
    void showStatistics();

private:
    void connectControls();
    void connectMenus();

    std::unique_ptr<FrmBrowser> m_form;
    std::unique_ptr<MessageBox> m_ownMessages;
    std::unique_ptr<Opener> m_ownOpener;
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
    std::unique_ptr<ResultsFile> m_results;
    std::unique_ptr<LoadStatistics> m_statistics;
    std::unique_ptr<LoadRecorder> m_recorder;
    Clipboard* m_clipboard = nullptr;
    StatisticsWindow* m_statisticsWindow = nullptr; // a child window of the form
};
