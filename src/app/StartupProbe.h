#pragma once

#include <QWebEngineView>
#include <QWidget>

namespace sorenta {

// Set only by bench/startup_bench.sh: the program then reports when its first stored page has
// loaded and ends. Users never set it.
inline constexpr char kStartupProbeSwitch[] = "GETSORENTA_STARTUP_PROBE";

bool StartupProbeRequested();

// Prints "first stored page loaded" once the view has loaded its first stored page, then closes
// the window.
void ReportFirstStoredPageThenClose(QWebEngineView& view, QWidget& window);

}  // namespace sorenta
