// The keyboard on the X display, where text boxes have key bindings of their own (Ctrl+E
// moves to the end of the line): which control has the focus at start, and the menus' keys
// whichever control has it. Input goes where a person's goes.
#include "harness.h"
#include "input.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestKeys : public QObject {
    Q_OBJECT
private slots:
    void browserHasTheFocusAtStart();
    void shortcutsWhereverTheFocusIs_data();
    void shortcutsWhereverTheFocusIs();
};

// The browser holds the first tab position, and the focus when the window opens.
void TestKeys::browserHasTheFocusAtStart() {
    Harness harness;
    QVERIFY(input::showActive(&harness.form()));
    QCOMPARE(QApplication::focusWidget(), harness.form().WebControl);
}

void TestKeys::shortcutsWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("focus");
    for (const char* name : {"WebControl", "cboAddress", "LinkPath", "interval", "HitCount",
                             "ErrorCount", "curtime", "LoadTime", "CycleUrls"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

// The menus' keys work whichever control has the focus, also where a text box has a key
// binding of its own for them (Ctrl+E, Ctrl+H, Ctrl+W...).
void TestKeys::shortcutsWhereverTheFocusIs() {
    QFETCH(QString, focus);
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems({u"a"_s, u"b"_s});
    QVERIFY(input::showActive(&form));
    QWidget* control = form.findChild<QWidget*>(focus);
    if (control == form.WebControl) {
        input::click(form.interval);
        input::click(control, {5, 5});
    } else {
        input::click(control, {5, 5});
    }
    QCOMPARE(QApplication::focusWidget(), control);
    QStringList texts;
    for (const QLineEdit* box : form.findChildren<QLineEdit*>()) {
        texts.append(box->text());
    }

    input::key(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(harness.opener.opened.size(), std::size_t(1));
    input::key(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(harness.fake().navigations, QStringList{u"b"_s});
    input::key(Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(form.WebControl->y(), 0);
    input::key(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(harness.starter.starts.size(), std::size_t(10));
    input::key(Qt::Key_F1);
    QCOMPARE(harness.opener.opened.size(), std::size_t(2));
    // The keys reached no text box as typing or editing.
    QStringList after;
    for (const QLineEdit* box : form.findChildren<QLineEdit*>()) {
        after.append(box->text());
    }
    texts[form.findChildren<QLineEdit*>().indexOf(form.cboAddress->lineEdit())] = u"b"_s;
    QCOMPARE(after, texts);
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
