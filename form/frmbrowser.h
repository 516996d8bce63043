#pragma once

#include "counterbox.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QTimer>
#include <QtGlobal>

#include <array>

class BrowserControl;
class CheckBox;
class ImageHolder;
class PictureBox;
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
    QMenu* mGo = nullptr;
    QAction* mNextAddress = nullptr;
    QMenu* mView = nullptr;
    QAction* mhideshow = nullptr;
    QAction* mDirectory = nullptr;
    QMenu* mWindow = nullptr;
    QAction* m640x480 = nullptr;
    QAction* m800x600 = nullptr;
    QAction* m1024x768 = nullptr;
    QAction* m1280x1024 = nullptr;
    QMenu* mHelp = nullptr;
    QAction* mAboutTarnwell = nullptr;
    QAction* mProducts = nullptr;

    // Values that outlive a handler.
    qint16 currentAddressIndex = 0; // the site list entry the cycle selected last
    bool listUpdating = false;      // set while a navigation's address joins the list
    qint16 graphColumn = 0;         // the pixel column of the next load-time bar
    bool sizeRestored = false;      // the stored window size has been applied

    // The caption; an unchanged caption is not written again.
    QString caption() const;
    void setCaption(const QString& text);
    // The page's name, " - ", the load time shown in "Max:" and " second load".
    QString resultCaption(const QString& locationName) const;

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

    // Selects entry `index` of the address box as a program does, raising its selection.
    void selectAddress(int index);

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
    void buildInfoStrip();
    void buildSnapshotPanel();
    void buildTabOrder();
    void buildFileMenu();
    void buildToolsMenu();
    void buildGoMenu();
    void buildViewMenu();
    void buildWindowMenu();
    void buildHelpMenu();

    // The frame around the client size: title bar, borders and (for QMainWindow) nothing else.
    QSize frameExtents() const;
    int clampOuter(double twips, Qt::Orientation orientation) const;
    void applyOuterTarget();
    bool isMenuShortcut(const QKeyEvent* key) const;

    QWidget* m_client = nullptr;
    // The outer size last set by the program. The frame it must fit is known only once the
    // window manager has decorated the window, and a window brought back from maximized gets
    // its normal frame only after it has been sized: while the target is held, a change of
    // the frame sizes the window again. It is let go two seconds after the window shows.
    int m_targetOuterWidth = -1;
    int m_targetOuterHeight = -1;
    QSize m_targetFrame;
    QTimer m_targetExpiry;
    QList<QKeySequence> m_menuShortcuts;
};
