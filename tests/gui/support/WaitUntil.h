#pragma once

#include <QElapsedTimer>
#include <QTest>

namespace sorenta {

// Polls a condition against the clock until it holds or the time-out has passed. Unlike QTRY_*, which
// counts its polling steps rather than the time, this is right for conditions that themselves wait on
// the page (a script's answer).
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

}  // namespace sorenta
