/*
 * Turns the injected clock's time into a broadcast day and minute, and passes them to the browser
 * and to listeners once per change.
 */
#include "viewer/OnAirMarker.h"

#include "model/ViewerState.h"
#include "viewer/WebBrowser.h"

#include <QTime>

namespace sorenta {

OnAirMarker::OnAirMarker(const Clock& clock, WebBrowser& browser, QObject* parent)
    : QObject(parent), clock_(clock), browser_(browser)
{
    setObjectName(QStringLiteral("onAirMarker"));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        Tick();
        WakeAtNextMinute();
    });
}

void OnAirMarker::Start()
{
    Tick();
    WakeAtNextMinute();
}

void OnAirMarker::WakeAtNextMinute()
{
    // A little after the turn, so that the clock already reads the new minute.
    constexpr int kMinuteMs = 60 * 1000;
    // Measured afresh each time, so delays do not add up: at 12:00:59.900 the wait is 100 + 250 =
    // 350 ms.
    timer_.start(kMinuteMs - QTime::currentTime().msecsSinceStartOfDay() % kMinuteMs + 250);
}

void OnAirMarker::Tick()
{
    const DateTime now = clock_.Now();
    const BroadcastHour hour = BroadcastHourAt(now);
    const int minute = hour.hour * 60 + now.minute;
    // day_ starts empty, so the first tick is told whatever the minute.
    if (day_ == hour.day && minute_ == minute)
        return;
    // Stored before the signal, so that listeners already read the new values from Day() and
    // Minute().
    day_ = hour.day;
    minute_ = minute;
    browser_.MarkOnAir(hour.day, minute);
    emit minutePassed(now);
}

}  // namespace sorenta
