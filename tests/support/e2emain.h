#pragma once

#include "engineenvironment.h"

#include <QApplication>
#include <QtTest>

// Like QTEST_MAIN, with the browser engine prepared before the application object exists.
#define VT_E2E_MAIN(TestObject)                                                                    \
    int main(int argc, char** argv) {                                                              \
        engineenvironment::prepare();                                                              \
        QApplication application(argc, argv);                                                      \
        QCoreApplication::setApplicationName(QStringLiteral("VanTrel"));                           \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
