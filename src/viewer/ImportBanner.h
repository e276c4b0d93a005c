#pragma once

#include "import/ImportProgress.h"

#include <QString>

class QLabel;
class QWidget;

namespace sorenta {

// What the main window shows of a running import: the banner over the page with how far the run has
// come, the caption of the step at hand over the address box, and the window title, which keeps
// how the run ended until the next command.
class ImportBanner {
public:
    ImportBanner(QWidget& window, QLabel& banner, QLabel& caption, QWidget& addressBox);

    // A run starts: an empty banner, the caption in place of the address box.
    void Begin();
    void ShowCaption(const QString& text);
    void ShowProgress(const ImportProgress& progress);
    // The address box comes back (after 中止, and at the end).
    void HideCaption();
    // The run has ended: the banner goes; the title tells how it ended, or nothing after a failure.
    void End(bool stopped, bool failed);

private:
    QWidget& window_;
    QLabel& banner_;
    QLabel& caption_;
    QWidget& addressBox_;
    // The last progress of the running (or last) run.
    ImportProgress progress_;
};

}  // namespace sorenta
