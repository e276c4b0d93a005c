#pragma once

#include "viewer/QtWebBrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <functional>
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

// Loads in the view and waits until the load has ended well.
inline bool LoadAndWait(sorenta::QtWebBrowser& browser, const std::function<void()>& start, int timeoutMs)
{
    QSignalSpy finished(&browser, &QWebEngineView::loadFinished);
    start();
    return finished.wait(timeoutMs) && finished.first().first().toBool();
}

// A real click of the mouse in the middle of the element with the id, once the element is there.
inline bool ClickElement(sorenta::QtWebBrowser& browser, const QString& id, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!EvaluateInViewerWorld(browser, QStringLiteral("!!document.getElementById('%1')").arg(id), timeoutMs).toBool()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    const QVariantList centre =
        EvaluateInViewerWorld(browser,
                              QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                                             "return [r.left+r.width/2, r.top+r.height/2];})()")
                                  .arg(id),
                              timeoutMs)
            .toList();
    if (centre.size() != 2 || browser.focusProxy() == nullptr)
        return false;
    QTest::mouseClick(browser.focusProxy(), Qt::LeftButton, {}, QPoint(centre[0].toInt(), centre[1].toInt()));
    return true;
}
