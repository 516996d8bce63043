#include "frmbrowser.h"

#include "browsercontrol.h"
#include "checkbox.h"
#include "counterbox.h"
#include "imageholder.h"
#include "outersize.h"
#include "picturebox.h"
#include "sitelistlimit.h"
#include "twips.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Places a control by its left, top, width and height in twips.
void place(QWidget* control, double left, double top, double width, double height) {
    control->setGeometry(twips::toPixelsX(left), twips::toPixelsY(top), twips::toPixelsX(width),
                         twips::toPixelsY(height));
}

template <typename Control, typename... Args>
Control* make(QWidget* parent, const QString& name, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(name);
    return control;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption) {
    return make<QLabel>(parent, name, caption);
}

QLineEdit* textBox(QWidget* parent, const QString& name, const QString& text) {
    return make<QLineEdit>(parent, name, text);
}

CounterBox* counterBox(QWidget* parent, const QString& name, const QString& text) {
    return make<CounterBox>(parent, name, text);
}

QAction* item(QMenu* menu, const QString& name, const QString& caption,
              const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    return action;
}

QKeySequence ctrl(Qt::Key key) {
    return QKeySequence(Qt::CTRL | key);
}

// The strip's captions must fit the twips geometry of their labels: a narrow face at the
// dialog size leaves every one of them whole ("Errors:" needs 27 of its 31 pixels).
QFont stripFont(const QFont& base) {
    QFont narrow = base;
    narrow.setFamilies({u"Liberation Sans Narrow"_s});
    narrow.setStretch(QFont::Condensed); // another condensed face where that one is missing
    narrow.setPointSizeF(8);
    return narrow;
}

} // namespace

FrmBrowser::FrmBrowser(BrowserControl* webControl, QWidget* parent)
    : QMainWindow(parent), WebControl(webControl) {
    setObjectName(u"frmBrowser"_s);
    setWindowTitle(u"Tarnwell VanTrel"_s);
    setWindowIcon(QIcon(u":/vantrel/vantrel.svg"_s));
    // The small dialog font that the strip's twips geometry is laid out for.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8);
    setFont(dialogFont);

    m_client = new QWidget(this);
    m_client->setObjectName(u"client"_s);
    setCentralWidget(m_client);

    buildControls(m_client);
    m_caption = std::make_unique<Caption>(*this);
    m_outer = std::make_unique<OuterSize>(*this);
    m_client->installEventFilter(this);
    buildFileMenu();
    buildToolsMenu();
    buildGoMenu();
    buildViewMenu();
    buildWindowMenu();
    buildHelpMenu();
    buildTabOrder();
    for (const QAction* menu : menuBar()->actions()) {
        for (const QAction* action : menu->menu()->actions()) {
            m_menuShortcuts.append(action->shortcut());
        }
    }
    // A text box binds some of the menus' keys itself (Ctrl+E moves to the line's end): the
    // menu keys must win wherever the focus is, the browser included.
    qApp->installEventFilter(this);
    clipCanvas();
    // The browser comes first in the focus order, and has the focus when the window opens.
    WebControl->setFocus();

    // Client area 9480 x 6495 twips below the menu bar.
    resize(twips::toPixelsX(9480), twips::toPixelsY(6495) + menuBar()->sizeHint().height());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000ms);
    // A coarse timer may tick up to 5 % early: a page that takes 960 ms would be cut off by a
    // step that comes before its second is up.
    Timer1->setTimerType(Qt::PreciseTimer);
    timTimer = new QTimer(this);
    timTimer->setObjectName(u"timTimer"_s);
    timTimer->setInterval(5ms);
    Timer1->start();
}

void FrmBrowser::buildControls(QWidget* client) {
    // Created bottom first: the later a sibling, the higher it stacks.
    docbgrd = make<PictureBox>(client, u"docbgrd"_s);
    place(docbgrd, 0, 765, 9240, 5640);
    docbgrd->setForeColor(palette().color(QPalette::WindowText));
    docbgrd->setBackColor(palette().color(QPalette::Window));

    picAddress = make<QWidget>(client, u"picAddress"_s);
    picAddress->setFont(stripFont(font()));
    place(picAddress, 0, 0, 9480, 720);
    buildInfoStrip();

    snapshotframe = make<QWidget>(client, u"snapshotframe"_s);
    snapshotframe->setFont(stripFont(font()));
    place(snapshotframe, 4590, 2070, 4785, 4320);
    buildSnapshotPanel();
    snapshotframe->hide();

    WebControl->setParent(client);
    WebControl->setObjectName(u"WebControl"_s);
    place(WebControl, 0, 720, 3285, 2745);
    WebControl->raise();
}

void FrmBrowser::buildInfoStrip() {
    QWidget* strip = picAddress;
    Linklist = label(strip, u"Linklist"_s, u"Site List:"_s);
    place(Linklist, 90, 75, 690, 225);
    LinkPath = textBox(strip, u"LinkPath"_s, u"links.txt"_s);
    place(LinkPath, 825, 0, 1395, 315);

    cboAddress = make<QComboBox>(strip, u"cboAddress"_s);
    cboAddress->setEditable(true);
    // The list changes only through the program: typed text is never added by the box, and
    // nothing completes or alters what the user types.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    cboAddress->setCompleter(nullptr);
    cboAddress->setMaxCount(maxSiteListEntries);
    // An address is loaded whole, however long (the line edit would cut it at 32767).
    cboAddress->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    place(cboAddress, 2250, 0, 3915, 315);
    // The box is the focus widget and hands keys to its line edit by a direct call: Enter is
    // caught on the box itself. Only a choice from the list, or Enter, may load an address:
    // the box's own matching of typed text against the list when its line edit loses the
    // focus would load an entry merely by leaving the box.
    cboAddress->installEventFilter(this);
    disconnect(cboAddress->lineEdit(), &QLineEdit::editingFinished, cboAddress, nullptr);
    connect(cboAddress, &QComboBox::activated, this, &FrmBrowser::cboAddressClick);

    CycleUrls = make<CheckBox>(strip, u"CycleUrls"_s, u"&Cycle"_s);
    place(CycleUrls, 6210, 45, 735, 210);
    ckreload = make<CheckBox>(strip, u"ckreload"_s, u"&Reload "_s);
    place(ckreload, 6210, 135, 855, 255);
    ckreload->hide();

    Label1[1] = label(strip, u"Label1_1"_s, u"Delay:"_s);
    place(Label1[1], 90, 405, 495, 195);
    interval = counterBox(strip, u"interval"_s, u"5"_s);
    place(interval, 585, 360, 360, 315);
    Label1[0] = label(strip, u"Label1_0"_s, u"Views:"_s);
    place(Label1[0], 990, 405, 495, 195);
    HitCount = counterBox(strip, u"HitCount"_s, u"0"_s);
    place(HitCount, 1485, 345, 825, 315);
    Label3 = label(strip, u"Label3"_s, u"Errors:"_s);
    place(Label3, 2340, 390, 465, 225);
    ErrorCount = counterBox(strip, u"ErrorCount"_s, u"0"_s);
    place(ErrorCount, 2835, 345, 630, 315);
    Label4[0] = label(strip, u"Label4_0"_s, u"Time:"_s);
    place(Label4[0], 3465, 405, 420, 225);
    curtime = counterBox(strip, u"curtime"_s, u"0"_s);
    place(curtime, 3870, 345, 390, 315);
    Label4[1] = label(strip, u"Label4_1"_s, u"Max:"_s);
    place(Label4[1], 4275, 405, 420, 225);
    LoadTime = counterBox(strip, u"LoadTime"_s, u"0"_s);
    place(LoadTime, 4635, 345, 405, 315);
    Snapshots = make<CheckBox>(strip, u"Snapshots"_s, u"Snapshot"_s);
    place(Snapshots, 5940, 405, 1005, 195);
    // The caption has just room enough beside the graph with a narrow gap after the box.
    Snapshots->setStyleSheet(u"QCheckBox { spacing: 2px; }"_s);

    LoadGraph = make<PictureBox>(strip, u"LoadGraph"_s);
    LoadGraph->setBackColor(QColor(0, 0, 0));
    LoadGraph->setForeColor(QColor(192, 192, 0));
    place(LoadGraph, 7005, 0, 2460, 675);
}

void FrmBrowser::buildSnapshotPanel() {
    QWidget* panel = snapshotframe;
    Label2 = label(panel, u"Label2"_s, u"Capture Size"_s);
    place(Label2, 60, 0, 1215, 255);
    capwidth = textBox(panel, u"capwidth"_s, u"640"_s);
    place(capwidth, 120, 240, 435, 285);
    capheight = textBox(panel, u"capheight"_s, u"480"_s);
    place(capheight, 540, 240, 435, 285);
    Text1 = textBox(panel, u"Text1"_s, u"Text1"_s);
    place(Text1, 1020, 240, 435, 285);
    thumbnail = make<QRadioButton>(panel, u"thumbnail"_s, u"Thumbnail"_s);
    place(thumbnail, 1080, 0, 1095, 255);
    fullsize = make<QRadioButton>(panel, u"fullsize"_s, u"Full Size"_s);
    place(fullsize, 2205, 45, 900, 195);
    fullsize->setChecked(true);
    capture = make<CheckBox>(panel, u"capture"_s, QString());
    place(capture, 3300, 0, 255, 195);
    Picture4 = make<QLabel>(panel, u"Picture4"_s);
    QPixmap mark(17, 17);
    mark.fill(Qt::darkGray);
    Picture4->setPixmap(mark);
    Picture4->setGeometry(twips::toPixelsX(3600), 0, 17, 17); // sized to its picture
    HScroll1 = make<QScrollBar>(panel, u"HScroll1"_s, Qt::Horizontal);
    place(HScroll1, 1440, 300, 3015, 195);
    VScroll1 = make<QScrollBar>(panel, u"VScroll1"_s, Qt::Vertical);
    place(VScroll1, 120, 540, 195, 3015);
    snapshot = make<ImageHolder>(panel, u"snapshot"_s);
    place(snapshot, 360, 540, 2865, 2925);
}

void FrmBrowser::buildTabOrder() {
    // The focus order of the controls that take the focus; the picture boxes and panels are
    // drawing surfaces and take none.
    QWidget* const order[] = {WebControl, cboAddress, ckreload,   interval, curtime,  CycleUrls,
                              LinkPath,   HitCount,   ErrorCount, LoadTime, Snapshots};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void FrmBrowser::buildFileMenu() {
    mFile = menuBar()->addMenu(u"&File"_s);
    mFile->setObjectName(u"mFile"_s);
    mPrint = item(mFile, u"mPrint"_s, u"Print"_s, ctrl(Qt::Key_P));
    mLaunchInstance =
        item(mFile, u"mLaunchInstance"_s, u"Launch Another &Instance"_s, ctrl(Qt::Key_I));
    m5Instances = item(mFile, u"m5Instances"_s, u"Launch 10 Instances"_s, ctrl(Qt::Key_W));
    mOpen = item(mFile, u"mOpen"_s, u"&Open Site List"_s, ctrl(Qt::Key_O));
    mSave = item(mFile, u"mSave"_s, u"&Save Site List"_s, ctrl(Qt::Key_S));
    msitelist = item(mFile, u"msitelist"_s, u"Edit Site &List"_s, QKeySequence(Qt::Key_F3));
}

void FrmBrowser::buildToolsMenu() {
    mTools = menuBar()->addMenu(u"&Tools"_s);
    mTools->setObjectName(u"mTools"_s);
    mSnapshot = item(mTools, u"mSnapshot"_s, u"Capture &Snapshot"_s, QKeySequence(Qt::Key_F2));
    mCache = item(mTools, u"mCache"_s, u"Use Browser &Cache"_s, ctrl(Qt::Key_B));
    mCache->setCheckable(true);
}

void FrmBrowser::buildGoMenu() {
    mGo = menuBar()->addMenu(u"&Go"_s);
    mGo->setObjectName(u"mGo"_s);
    mNextAddress = item(mGo, u"mNextAddress"_s, u"&Next Address"_s, ctrl(Qt::Key_N));
}

void FrmBrowser::buildViewMenu() {
    mView = menuBar()->addMenu(u"&View"_s);
    mView->setObjectName(u"mView"_s);
    mhideshow = item(mView, u"mhideshow"_s, u"Hide/Show Info"_s, ctrl(Qt::Key_H));
    mDirectory = item(mView, u"mDirectory"_s, u"&Directory"_s, QKeySequence(Qt::Key_F6));
    mStatistics = item(mView, u"mStatistics"_s, u"S&tatistics"_s, QKeySequence(Qt::Key_F7));
}

void FrmBrowser::buildWindowMenu() {
    mWindow = menuBar()->addMenu(u"&Window"_s);
    mWindow->setObjectName(u"mWindow"_s);
    m640x480 = item(mWindow, u"m640x480"_s, u"Size to 640x480"_s, ctrl(Qt::Key_F1));
    m800x600 = item(mWindow, u"m800x600"_s, u"Size to 800x600"_s, ctrl(Qt::Key_F2));
    m1024x768 = item(mWindow, u"m1024x768"_s, u"Size to 1024x768"_s, ctrl(Qt::Key_F3));
    m1280x1024 = item(mWindow, u"m1280x1024"_s, u"Size to 1280x1024"_s, ctrl(Qt::Key_F4));
}

void FrmBrowser::buildHelpMenu() {
    mHelp = menuBar()->addMenu(u"Help"_s);
    mHelp->setObjectName(u"mHelp"_s);
    mAboutTarnwell =
        item(mHelp, u"mAboutTarnwell"_s, u"&Help and Discussion"_s, QKeySequence(Qt::Key_F1));
    mProducts = item(mHelp, u"mProducts"_s, u"Go To &Tarnwell"_s, ctrl(Qt::Key_E));
}

double FrmBrowser::outerWidth() const {
    return twips::fromPixelsX(frameGeometry().width());
}
double FrmBrowser::outerHeight() const {
    return twips::fromPixelsY(frameGeometry().height());
}

FrmBrowser::~FrmBrowser() = default;

QSize FrmBrowser::maxOuterSize() const {
    return m_outer->largest();
}

void FrmBrowser::setOuterWidth(double value) {
    m_outer->setWidth(twips::toPixelsX(value));
}

void FrmBrowser::setOuterHeight(double value) {
    m_outer->setHeight(twips::toPixelsY(value));
}

bool FrmBrowser::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (m_outer) {
        m_outer->windowEvent(event->type());
    }
    return handled;
}

double FrmBrowser::innerWidth() const {
    return twips::fromPixelsX(m_client->width());
}
double FrmBrowser::innerHeight() const {
    return twips::fromPixelsY(m_client->height());
}

void FrmBrowser::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    emit resized();
}

bool FrmBrowser::isMenuShortcut(const QKeyEvent* key) const {
    const QKeySequence pressed(key->keyCombination());
    return std::any_of(m_menuShortcuts.cbegin(), m_menuShortcuts.cend(),
                       [&pressed](const QKeySequence& shortcut) { return shortcut == pressed; });
}

// The capture canvas keeps its size and picture from capture to capture, but shows only
// beneath the browser: once the window shrinks, the canvas reaches past the browser, and the
// page and graph it holds would show in the margin right of and below it.
void FrmBrowser::clipCanvas() {
    const QRect beneath = WebControl->geometry().intersected(docbgrd->geometry());
    // An empty mask would be none at all: a canvas wholly outside the browser is masked to a
    // point outside itself.
    docbgrd->setMask(beneath.isEmpty() ? QRegion(-1, -1, 1, 1)
                                       : QRegion(beneath.translated(-docbgrd->pos())));
}

bool FrmBrowser::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // Left unaccepted, the key goes to the menu's shortcut instead of the focus widget.
        const auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == this && isMenuShortcut(static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
    } else if ((watched == WebControl || watched == docbgrd) &&
               (type == QEvent::Resize || type == QEvent::Move)) {
        clipCanvas();
    } else if (watched == m_client && type == QEvent::Resize) {
        // The info strip is docked to the top: it always spans the client width.
        picAddress->resize(m_client->width(), picAddress->height());
    } else if (watched == cboAddress && type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Consumed: the box's own handling of Enter would match the text against the list.
            emit cboAddressKeyPress(13);
            return true;
        }
        if (!key->text().isEmpty()) {
            emit cboAddressKeyPress(key->text().at(0).unicode());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
