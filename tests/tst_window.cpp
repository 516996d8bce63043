// The window as created: controls, geometry in twips, texts, visibility, tab order, clocks
// and the menu bar.
#include "browsercontrol.h"
#include "checkbox.h"
#include "counterbox.h"
#include "fakebrowser.h"
#include "frmbrowser.h"
#include "harness.h"
#include "picturebox.h"
#include "qtmessagebox.h"
#include "twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

// initTestCase builds one shared form that controls, window, tabOrder, menus and the other checks
// use; printDoesNothing makes its own through a Harness. window() resizes the shared form to 900
// pixels wide, and the slots after it see that width.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void controls_data();
    void controls();
    void window();
    void tabOrder();
    void menus_data();
    void menus();
    void printDoesNothing();
    void captionsFit_data();
    void captionsFit();
    void countersShowTheirDigits_data();
    void countersShowTheirDigits();
    void messagesKeepNamesWhole();
    void messageTextFits_data();
    void messageTextFits();

private:
    // Created once in initTestCase and kept for every slot; the form's own geometry is changed by
    // window().
    std::unique_ptr<FrmBrowser> m_form;
};

void TestWindow::initTestCase() {
    // The tables below are in twips at the usual 15 twips a pixel.
    QCOMPARE(twips::perPixelX(), 15.0);
    QCOMPARE(twips::perPixelY(), 15.0);
    auto* browser = new FakeBrowser;
    auto* control = new BrowserControl(*browser);
    // The fake browser takes the control as its parent, so it is deleted with the control.
    browser->setParent(control);
    m_form = std::make_unique<FrmBrowser>(control);
    // Showing the form and waiting for it makes geometry and visibility final before any row is
    // checked.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get(), 30000));
}

void TestWindow::controls_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("twips"); // left, top, width, height
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");

    // Each row's name is the control's object name; controls() finds the widget through
    // QTest::currentDataTag().
    const auto row = [](const char* name, const char* kind, QRect geometry, const QString& text,
                        bool visible) {
        QTest::newRow(name) << QString::fromLatin1(kind) << geometry << text << visible;
    };
    // Geometry is relative to the control's parent: 3285 by 2745 twips is 219 by 183 pixels.
    row("WebControl", "BrowserControl", {0, 720, 3285, 2745}, {}, true);
    row("snapshotframe", "QWidget", {4590, 2070, 4785, 4320}, {}, false);
    row("picAddress", "QWidget", {0, 0, 9480, 720}, {}, true);
    row("docbgrd", "PictureBox", {0, 765, 9240, 5640}, {}, true);
    row("Linklist", "QLabel", {90, 75, 690, 225}, u"Site List:"_s, true);
    row("LinkPath", "QLineEdit", {825, 0, 1395, 315}, u"links.txt"_s, true);
    row("cboAddress", "QComboBox", {2250, 0, 3915, 315}, {}, true);
    row("CycleUrls", "CheckBox", {6210, 45, 735, 210}, u"&Cycle"_s, true);
    // ckreload sits at the same left as CycleUrls and overlaps it, but is hidden.
    row("ckreload", "CheckBox", {6210, 135, 855, 255}, u"&Reload "_s, false);
    row("Label1_1", "QLabel", {90, 405, 495, 195}, u"Delay:"_s, true);
    row("interval", "QLineEdit", {585, 360, 360, 315}, u"5"_s, true);
    row("Label1_0", "QLabel", {990, 405, 495, 195}, u"Views:"_s, true);
    row("HitCount", "QLineEdit", {1485, 345, 825, 315}, u"0"_s, true);
    row("Label3", "QLabel", {2340, 390, 465, 225}, u"Errors:"_s, true);
    row("ErrorCount", "QLineEdit", {2835, 345, 630, 315}, u"0"_s, true);
    row("Label4_0", "QLabel", {3465, 405, 420, 225}, u"Time:"_s, true);
    row("curtime", "QLineEdit", {3870, 345, 390, 315}, u"0"_s, true);
    row("Label4_1", "QLabel", {4275, 405, 420, 225}, u"Max:"_s, true);
    row("LoadTime", "QLineEdit", {4635, 345, 405, 315}, u"0"_s, true);
    row("Snapshots", "CheckBox", {5940, 405, 1005, 195}, u"Snapshot"_s, true);
    row("LoadGraph", "PictureBox", {7005, 0, 2460, 675}, {}, true);
    // isVisibleTo also reports false for a control whose parent panel is hidden, so the capture
    // controls below count as hidden.
    row("Label2", "QLabel", {60, 0, 1215, 255}, u"Capture Size"_s, false);
    row("capwidth", "QLineEdit", {120, 240, 435, 285}, u"640"_s, false);
    row("capheight", "QLineEdit", {540, 240, 435, 285}, u"480"_s, false);
    row("Text1", "QLineEdit", {1020, 240, 435, 285}, u"Text1"_s, false);
    row("thumbnail", "QRadioButton", {1080, 0, 1095, 255}, u"Thumbnail"_s, false);
    row("fullsize", "QRadioButton", {2205, 45, 900, 195}, u"Full Size"_s, false);
    row("capture", "CheckBox", {3300, 0, 255, 195}, {}, false);
    row("Picture4", "QLabel", {3600, 0, 255, 255}, {}, false);
    row("HScroll1", "QScrollBar", {1440, 300, 3015, 195}, {}, false);
    row("VScroll1", "QScrollBar", {120, 540, 195, 3015}, {}, false);
    row("snapshot", "ImageHolder", {360, 540, 2865, 2925}, {}, false);
}

void TestWindow::controls() {
    QFETCH(QString, kind);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(bool, visible);

    auto* control = m_form->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control);
    // On failure the message is the class the control really has.
    QVERIFY2(control->inherits(kind.toLatin1().constData()), control->metaObject()->className());
    // Integer division: 9480 twips gives 632 pixels, and the table values are whole multiples of
    // 15, so no pixel is lost.
    const QRect pixels(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
    QCOMPARE(control->geometry(), pixels);
    QCOMPARE(control->isVisibleTo(m_form.get()), visible);

    // Controls that match none of these casts, such as scroll bars and picture boxes, are checked
    // only for class, geometry and visibility.
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(box->text(), text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QCOMPARE(button->text(), text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The address box starts editable, empty and without items.
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->currentText(), QString());
        QCOMPARE(combo->count(), 0);
    }
}

void TestWindow::window() {
    FrmBrowser& form = *m_form;
    QCOMPARE(form.windowTitle(), u"Tarnwell VanTrel"_s);
    // 632 pixels is 9480 twips, the width the info strip has in the controls table.
    QCOMPARE(form.centralWidget()->size(), QSize(632, 433));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));

    // Stacking, topmost first: the browser, the snapshot panel, the info strip, the canvas.
    const QObjectList stack = form.centralWidget()->children();
    // Children are painted in list order, so the last child, the browser, is drawn on top of the
    // others.
    QCOMPARE(stack.indexOf(form.WebControl), stack.size() - 1);
    QVERIFY(stack.indexOf(form.snapshotframe) > stack.indexOf(form.picAddress));
    QVERIFY(stack.indexOf(form.picAddress) > stack.indexOf(form.docbgrd));

    // Timer1 runs every second from the start, while the 5 ms timTimer is created stopped.
    QCOMPARE(form.Timer1->interval(), 1000);
    QVERIFY(form.Timer1->isActive());
    QCOMPARE(form.timTimer->interval(), 5);
    QVERIFY(!form.timTimer->isActive());

    QCOMPARE(form.CycleUrls->value(), 0);
    QCOMPARE(form.ckreload->value(), 0);
    QCOMPARE(form.Snapshots->value(), 0);
    QVERIFY(form.fullsize->isChecked());
    QVERIFY(!form.thumbnail->isChecked());

    // The graph is black with a dark yellow pen; the strip spans the client width.
    QCOMPARE(form.LoadGraph->grab().toImage().pixelColor(5, 5), QColor(0, 0, 0));
    QCOMPARE(form.LoadGraph->foreColor(), QColor(192, 192, 0));
    QCOMPARE(form.picAddress->width(), form.centralWidget()->width());
    form.resize(900, form.height());
    // The strip follows the client width after a resize, which happens through events, hence the
    // retry; its height stays 48 pixels, that is, 720 twips.
    QTRY_COMPARE(form.picAddress->width(), form.centralWidget()->width());
    QCOMPARE(form.picAddress->height(), 48);
}

void TestWindow::tabOrder() {
    FrmBrowser& form = *m_form;
    // The controls that take the focus, in their tab positions; the picture boxes and panels
    // take none.
    const QList<QWidget*> expected = {form.WebControl, form.cboAddress, form.ckreload,
                                      form.interval,   form.curtime,    form.CycleUrls,
                                      form.LinkPath,   form.HitCount,   form.ErrorCount,
                                      form.LoadTime,   form.Snapshots};
    // Records each expected widget the first time it is met, so other widgets in the focus chain
    // between them are ignored.
    QList<QWidget*> seen;
    QWidget* at = form.WebControl;
    // The 500-step bound ends the walk if the chain goes round without reaching every expected
    // control; seen is then short and the comparison fails.
    for (int i = 0; i < 500 && seen.size() < expected.size(); ++i, at = at->nextInFocusChain()) {
        if (expected.contains(at) && !seen.contains(at)) {
            seen.append(at);
        }
    }
    QCOMPARE(seen, expected);
}

void TestWindow::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    // The row name is the action's object name, looked up by menus() through
    // QTest::currentDataTag().
    const auto row = [](const char* name, const QString& menu, const QString& caption,
                        QKeySequence shortcut) {
        QTest::newRow(name) << menu << caption << shortcut;
    };
    row("mPrint", u"&File"_s, u"Print"_s, QKeySequence(u"Ctrl+P"_s));
    row("mLaunchInstance", u"&File"_s, u"Launch Another &Instance"_s, QKeySequence(u"Ctrl+I"_s));
    row("m5Instances", u"&File"_s, u"Launch 10 Instances"_s, QKeySequence(u"Ctrl+W"_s));
    row("mOpen", u"&File"_s, u"&Open Site List"_s, QKeySequence(u"Ctrl+O"_s));
    row("mSave", u"&File"_s, u"&Save Site List"_s, QKeySequence(u"Ctrl+S"_s));
    row("msitelist", u"&File"_s, u"Edit Site &List"_s, QKeySequence(u"F3"_s));
    row("mSnapshot", u"&Tools"_s, u"Capture &Snapshot"_s, QKeySequence(u"F2"_s));
    row("mCache", u"&Tools"_s, u"Use Browser &Cache"_s, QKeySequence(u"Ctrl+B"_s));
    row("mNextAddress", u"&Go"_s, u"&Next Address"_s, QKeySequence(u"Ctrl+N"_s));
    row("mhideshow", u"&View"_s, u"Hide/Show Info"_s, QKeySequence(u"Ctrl+H"_s));
    row("mDirectory", u"&View"_s, u"&Directory"_s, QKeySequence(u"F6"_s));
    row("mStatistics", u"&View"_s, u"S&tatistics"_s, QKeySequence(u"F7"_s));
    row("m640x480", u"&Window"_s, u"Size to 640x480"_s, QKeySequence(u"Ctrl+F1"_s));
    row("m800x600", u"&Window"_s, u"Size to 800x600"_s, QKeySequence(u"Ctrl+F2"_s));
    row("m1024x768", u"&Window"_s, u"Size to 1024x768"_s, QKeySequence(u"Ctrl+F3"_s));
    row("m1280x1024", u"&Window"_s, u"Size to 1280x1024"_s, QKeySequence(u"Ctrl+F4"_s));
    // The Help title has no ampersand, unlike the other menu titles.
    row("mAboutTarnwell", u"Help"_s, u"&Help and Discussion"_s, QKeySequence(u"F1"_s));
    row("mProducts", u"Help"_s, u"Go To &Tarnwell"_s, QKeySequence(u"Ctrl+E"_s));
}

void TestWindow::menus() {
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);

    // Menus left to right, items top to bottom, in the order of the table.
    QStringList titles;
    QList<QAction*> items;
    // Collects the titles and then every item of every menu in order; top->menu() is used without
    // a check, so each entry on the bar is expected to have a menu.
    for (QAction* top : m_form->menuBar()->actions()) {
        titles.append(top->text());
        items.append(top->menu()->actions());
    }
    QCOMPARE(titles,
             QStringList({u"&File"_s, u"&Tools"_s, u"&Go"_s, u"&View"_s, u"&Window"_s, u"Help"_s}));
    QStringList order;
    for (const QAction* action : items) {
        order.append(action->objectName());
    }
    // The items added beside the window's own take keys none of the others uses.
    QSet<QKeySequence> keys;
    for (const QAction* action : items) {
        QVERIFY2(!keys.contains(action->shortcut()), qPrintable(action->objectName()));
        keys.insert(action->shortcut());
    }
    // The whole bar is checked again in every row, so a single row shows any item that is missing
    // or out of order.
    QCOMPARE(order, QStringList({u"mPrint"_s, u"mLaunchInstance"_s, u"m5Instances"_s, u"mOpen"_s,
                                 u"mSave"_s, u"msitelist"_s, u"mSnapshot"_s, u"mCache"_s,
                                 u"mNextAddress"_s, u"mhideshow"_s, u"mDirectory"_s,
                                 u"mStatistics"_s, u"m640x480"_s, u"m800x600"_s, u"m1024x768"_s,
                                 u"m1280x1024"_s, u"mAboutTarnwell"_s, u"mProducts"_s}));

    auto* action = m_form->findChild<QAction*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QVERIFY(action->isEnabled() && action->isVisible() && !action->isChecked());
    // The item must be owned directly by its menu; its parent must be a QMenu whose title is the
    // row's menu.
    const auto* owner = qobject_cast<QMenu*>(action->parent());
    QVERIFY(owner);
    QCOMPARE(owner->title(), menu);
}

// Uses a fresh program through Harness rather than the shared form, and checks each place where an
// action could leave a trace.
void TestWindow::printDoesNothing() {
    Harness harness;
    FrmBrowser& form = harness.form();
    // Two addresses are added so that Print would have something to act on.
    form.cboAddress->addItems({u"a"_s, u"b"_s});
    const QString caption = form.caption();
    form.mPrint->trigger();
    QCOMPARE(form.caption(), caption);
    QVERIFY(harness.starter.starts.empty());
    QVERIFY(harness.messages.shown.isEmpty());
    QVERIFY(harness.fake().navigations.isEmpty());
    // links.txt is the default site list name, so a save would have created it.
    QVERIFY(!QFile::exists(harness.programFolder() + u"/links.txt"_s));
}

void TestWindow::captionsFit_data() {
    QTest::addColumn<QString>("name");
    // Only captions in labels, check boxes and radio buttons are listed; boxes whose text is a
    // number are checked by countersShowTheirDigits.
    for (const char* name : {"Linklist", "Label1_1", "Label1_0", "Label3", "Label4_0", "Label4_1",
                             "CycleUrls", "Snapshots", "Label2", "thumbnail", "fullsize"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

// Every caption is whole at the window's font: its text, and a box's indicator beside it,
// fit the control's twips geometry.
void TestWindow::captionsFit() {
    QFETCH(QString, name);
    QWidget* control = m_form->findChild<QWidget*>(name);
    QVERIFY(control);
    // Metrics come from the control's own font, which may differ from the window's.
    const QFontMetrics metrics(control->font());
    QString text;
    int needed = 0;
    if (const auto* label = qobject_cast<QLabel*>(control)) {
        text = label->text();
        needed = metrics.horizontalAdvance(text);
    } else {
        const auto* button = qobject_cast<QAbstractButton*>(control);
        QVERIFY(button);
        // The '&' only marks the shortcut letter and is not drawn, so it is removed before
        // measuring.
        text = button->text().remove(u'&');
        QStyleOptionButton option;
        option.initFrom(button);
        const bool radio = qobject_cast<const QRadioButton*>(button);
        const QStyle* style = button->style();
        // A box needs the width of its text plus its indicator and the gap between them, with the
        // radio metrics for radio buttons and the check box metrics otherwise.
        needed = metrics.horizontalAdvance(text) +
                 style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                          : QStyle::PM_IndicatorWidth,
                                    &option, button) +
                 style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                          : QStyle::PM_CheckBoxLabelSpacing,
                                    &option, button);
    }
    // For example, Linklist is 690 twips, which is 46 pixels, and "Site List:" must fit in that.
    QVERIFY2(needed <= control->width(),
             qPrintable(u"\"%1\" needs %2 px of %3"_s.arg(text).arg(needed).arg(control->width())));
    // One pixel of slack is allowed in height.
    QVERIFY2(metrics.height() <= control->height() + 1,
             qPrintable(u"\"%1\" is %2 px high in %3"_s.arg(text)
                            .arg(metrics.height())
                            .arg(control->height())));
}

void TestWindow::countersShowTheirDigits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("a delay of five digits") << u"interval"_s << u"99999"_s;
    QTest::newRow("a day of seconds") << u"curtime"_s << u"86400"_s;
    QTest::newRow("a long load time") << u"LoadTime"_s << u"32767"_s;
    // Ten digits in a box 825 twips, or 55 pixels, wide.
    QTest::newRow("many views") << u"HitCount"_s << u"1234567890"_s;
}

// A counter box as narrow as the window makes it still shows every digit of its number; a
// short number keeps the window's font.
void TestWindow::countersShowTheirDigits() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    auto* box = m_form->findChild<CounterBox*>(name);
    QVERIFY(box);
    const QString before = box->text();
    // The starting point size is kept so that it can be checked once the short text is back.
    const qreal fontSize = box->font().pointSizeF();
    box->setText(text);
    // textRoom is the width CounterBox gives its text; the font may be made smaller for long
    // numbers so that every digit fits there.
    QVERIFY2(QFontMetrics(box->font()).horizontalAdvance(text) <= box->textRoom(),
             qPrintable(u"%1 px of %2"_s.arg(QFontMetrics(box->font()).horizontalAdvance(text))
                            .arg(box->textRoom())));
    // Putting the old text back leaves the shared form as it was for the slots that follow, and
    // should bring back the starting font size.
    box->setText(before);
    QCOMPARE(box->font().pointSizeF(), fontSize);
}

// A message that names a path breaks the line between the path's names, not inside one.
void TestWindow::messagesKeepNamesWhole() {
    const QString shown = QtMessageBox::keepNamesWhole(
        u"Could not save the site list to \"/home/me/load-tests/site-list.txt\": a well-known "
        u"error."_s);
    // The hyphens inside the path are replaced by U+2011 non-breaking hyphens, so a line may break
    // only at the slashes.
    QVERIFY(shown.contains(u"/home/me/load\u2011tests/site\u2011list.txt"_s));
    QVERIFY(shown.contains(u"well-known"_s)); // words that are no path are left alone
}

void TestWindow::messageTextFits_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << u"The file could not be read."_s;
    QTest::newRow("a missing list")
        << u"The site list \"/tmp/ui/prog/lnks.txt\" does not exist: the list is empty."_s;
    QTest::newRow("a long path") << u"Could not save the site list to "
                                    u"\"/home/somebody/projects/load-tests/2026-12-13/evening-"
                                    u"run/with-a-long-name/site-list.txt\": No space left."_s;
    // A long sentence with no path, which must wrap only between words.
    QTest::newRow("a long sentence")
        << u"The results file cannot be written any more, so loads from now on are counted "
           u"but not kept; free some space in the results folder and start a new run."_s;
}

// A message shows all of its text: every line within its label, none cut at the right.
void TestWindow::messageTextFits() {
    QFETCH(QString, text);
    QWidget parent;
    // A shown parent gives the box a window to be modal over.
    parent.resize(600, 400);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent, 30000));
    QtMessageBox messages(&parent);
    QSize label;
    QSize needed;
    // Looks for the box until it is open, and closes it once measured.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Until the box is open, each tick returns without doing anything.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        look.stop();
        // qt_msgbox_label is the object name Qt gives the label that holds a QMessageBox's text.
        const auto* shown = box->findChild<QLabel*>(u"qt_msgbox_label"_s);
        if (shown) {
            label = shown->contentsRect().size();
            // The text laid out at the width it was given: the height it needs, and the width of
            // its widest line.
            QTextDocument document;
            document.setDefaultFont(shown->font());
            // No document margin, so the measured size is the text alone, comparable to the
            // label's contents rectangle.
            document.setDocumentMargin(0);
            document.setPlainText(shown->text());
            // Laid out at the label's width, idealWidth is the width of the widest line; a word
            // wider than the label makes it larger than the label.
            document.setTextWidth(label.width());
            needed = QSize(static_cast<int>(std::ceil(document.idealWidth())),
                           static_cast<int>(std::ceil(document.size().height())));
        }
        // Accepting the box ends its loop, so messages.show returns and the checks below run.
        box->accept();
    });
    look.start();
    messages.show(text);
    // label stays an invalid QSize if the box or its label was never found, so this fails rather
    // than comparing sizes that were never measured.
    QVERIFY(label.isValid());
    QVERIFY2(needed.width() <= label.width() && needed.height() <= label.height(),
             qPrintable(u"needs %1 x %2, shown in %3 x %4"_s.arg(needed.width())
                            .arg(needed.height())
                            .arg(label.width())
                            .arg(label.height())));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
