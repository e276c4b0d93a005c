#pragma once

#include "model/Clock.h"
#include "model/Date.h"

#include <QObject>
#include <QTimer>
#include <optional>

namespace sorenta {

class WebBrowser;

// Follows the clock for what is on air: at every new minute of the injected clock it tells the
// browser the broadcast day and its minute (5:00 starts a new broadcast day, so at 5:00 the page of
// the day before loses its marks) and says that the minute has passed. The timer only wakes it at
// the turn of each minute of the system's time; what the minute is, the clock says.
class OnAirMarker final : public QObject {
    Q_OBJECT

public:
    OnAirMarker(const Clock& clock, WebBrowser& browser, QObject* parent = nullptr);

    // The first tick at once, then one at every turn of the minute.
    void Start();
    // Reads the clock; a minute not told yet is told.
    void Tick();

    // The broadcast day of the last minute told, and the minute (after 0:00 of its date, 300..1739).
    std::optional<Date> Day() const { return day_; }
    int Minute() const { return minute_; }

signals:
    void minutePassed(const DateTime& now);

private:
    void WakeAtNextMinute();

    const Clock& clock_;
    WebBrowser& browser_;
    QTimer timer_;
    std::optional<Date> day_;
    int minute_ = -1;
};

}  // namespace sorenta
