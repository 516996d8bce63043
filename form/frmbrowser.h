#pragma once

#include "caption.h"
#include "counterbox.h"
#include "programstate.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QTimer>
#include <QtGlobal>

#include <array>
#include <memory>

class BrowserControl;
class CheckBox;
class ImageHolder;
class PictureBox;
class OuterSize;
class QAction;
class QKeyEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QScrollBar;
class QTimer;

// The program's one window: every control, the menu bar, the two clocks and the four
// values that outlive a handler. Controls carry the names the rest of the program uses;
// state lives in them (counters are the texts of their text boxes). The window holds no
// behaviour: the handlers live in small classes that the program connects to it.
class FrmBrowser : public QMainWindow {
    Q_OBJECT
public:
    // The window takes the browser control as its child.
    explicit FrmBrowser(BrowserControl* webControl, QWidget* parent = nullptr);
    ~FrmBrowser() override;

    // Controls placed directly on the window.
    BrowserControl* WebControl = nullptr;
    QWidget* snapshotframe = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* timTimer = nullptr;
    QWidget* picAddress = nullptr;
    PictureBox* docbgrd = nullptr;

    // The info strip.
    QLabel* Linklist = nullptr;
    QLineEdit* LinkPath = nullptr;
    QComboBox* cboAddress = nullptr;
    CheckBox* CycleUrls = nullptr;
    CheckBox* ckreload = nullptr;
    std::array<QLabel*, 2> Label1{};
    CounterBox* interval = nullptr;
    CounterBox* HitCount = nullptr;
    QLabel* Label3 = nullptr;
    CounterBox* ErrorCount = nullptr;
    std::array<QLabel*, 2> Label4{};
    CounterBox* curtime = nullptr;
    CounterBox* LoadTime = nullptr;
    CheckBox* Snapshots = nullptr;
    PictureBox* LoadGraph = nullptr;

    // The snapshot panel, never shown.
    QLabel* Label2 = nullptr;
    QLineEdit* capwidth = nullptr;
    QLineEdit* capheight = nullptr;
    QLineEdit* Text1 = nullptr;
    QRadioButton* thumbnail = nullptr;
    QRadioButton* fullsize = nullptr;
    CheckBox* capture = nullptr;
    QLabel* Picture4 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    ImageHolder* snapshot = nullptr;

    // The menu bar.
    QMenu* mFile = nullptr;
    QAction* mPrint = nullptr;
    QAction* mLaunchInstance = nullptr;
    QAction* m5Instances = nullptr;
    QAction* mOpen = nullptr;
    QAction* mSave = nullptr;
    QAction* msitelist = nullptr;
    QMenu* mTools = nullptr;
    QAction* mSnapshot = nullptr;
    QAction* mCache = nullptr; // checkable: the engine keeps its HTTP cache
    QMenu* mGo = nullptr;
    QAction* mNextAddress = nullptr;
    QMenu* mView = nullptr;
    QAction* mhideshow = nullptr;
    QAction* mDirectory = nullptr;
    QAction* mStatistics = nullptr;
    QMenu* mWindow = nullptr;
    QAction* m640x480 = nullptr;
    QAction* m800x600 = nullptr;
    QAction* m1024x768 = nullptr;
    QAction* m1280x1024 = nullptr;
    QMenu* mHelp = nullptr;
    QAction* mAboutTarnwell = nullptr;
    QAction* mProducts = nullptr;

    // The program's values that outlive a handler.
    ProgramState state;

    // The window's caption, as the handlers write it.
    Caption& captionBar() { return *m_caption; }
    QString caption() const { return m_caption->text(); }
    void setCaption(const QString& text) { m_caption->set(text); }

    // Sizes in twips. Outer is the frame as the window manager reports it; inner is the
    // client area below the menu bar. An outer size is kept between the smallest window the
    // toolkit lays out and the screen's available area: a window too small is never mapped,
    // and one too large costs the engine gigabytes.
    double outerWidth() const;
    double outerHeight() const;
    void setOuterWidth(double twips);
    void setOuterHeight(double twips);
    // The largest outer size the screen the window is on can show, in pixels.
    QSize maxOuterSize() const;
    double innerWidth() const;
    double innerHeight() const;

signals:
    void cboAddressClick();
    void cboAddressKeyPress(int keyAscii);
    void resized();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls(QWidget* client);
    void clipCanvas();
    void buildInfoStrip();
    void buildSnapshotPanel();
    void buildTabOrder();
    void buildFileMenu();
    void buildToolsMenu();
    void buildGoMenu();
    void buildViewMenu();
    void buildWindowMenu();
    void buildHelpMenu();

    bool isMenuShortcut(const QKeyEvent* key) const;

    QWidget* m_client = nullptr;
    std::unique_ptr<Caption> m_caption;
    std::unique_ptr<OuterSize> m_outer;
    QList<QKeySequence> m_menuShortcuts;
};
