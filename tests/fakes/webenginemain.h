#pragma once

// The main of a test that may open the embedded browser: it runs as root in CI, where the
// browser's sandbox cannot start (it is meant for real users' sessions), so the test turns it off
// for itself; the browser shares its graphics context with the application's.

#include <QApplication>
#include <QTest>

#define DOVREK_WEBENGINE_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                                                   \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                                    \
        QApplication app(argc, argv);                                                                                  \
        TestClass t;                                                                                                   \
        return QTest::qExec(&t, argc, argv);                                                                           \
    }
