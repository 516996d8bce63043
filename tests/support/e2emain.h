#pragma once

#include "enginepage.h"

#include <QApplication>
#include <QtTest>

// Like QTEST_MAIN, with the browser engine prepared before the application object exists.
#define VT_E2E_MAIN(TestObject)                                                                    \
    int main(int argc, char** argv) {                                                              \
        EnginePage::prepareEnvironment();                                                          \
        QApplication application(argc, argv);                                                      \
        QCoreApplication::setApplicationName(QStringLiteral("VanTrel"));                           \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
