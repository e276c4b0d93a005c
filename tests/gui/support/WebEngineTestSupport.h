#pragma once

#include "viewer/QtWebBrowser.h"

#include <QApplication>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <unistd.h>

// Chromium refuses to start as root inside its sandbox, and its background services would keep
// knocking on the closed network; both are set before the application exists.
inline void PrepareWebEngineForTests()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-background-networking --disable-component-update --disable-sync");
}

// The main of a test that shows real browser views.
template <class Test>
int RunWebEngineTest(int argc, char* argv[])
{
    PrepareWebEngineForTests();
    QApplication application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// Runs a script in the viewer's own script world of the view's page and waits for its value (an
// invalid value when the page gives none within the time).
inline QVariant EvaluateInViewerWorld(sorenta::QtWebBrowser& browser, const QString& script, int timeoutMs)
{
    QVariant result;
    bool done = false;
    browser.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, timeoutMs) ? result : QVariant();
}
