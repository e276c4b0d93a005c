#pragma once

#include "import/ImportProgress.h"

#include <QRect>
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
    // 中止 was clicked: banner and title say 「中止しています」 until the run has ended.
    void Stopping();
    // The address box comes back (after 中止, and at the end).
    void HideCaption();
    // The banner stands at the bottom left of the page area, clear of the page's channel heading
    // at its top.
    void Place(const QRect& pageArea);
    // The run has ended: the banner goes; the title tells how it ended, or nothing after a failure.
    void End(bool stopped, bool failed);

private:
    void ShowText(const QString& text);

    QWidget& window_;
    QLabel& banner_;
    QLabel& caption_;
    QWidget& addressBox_;
    // The last progress of the running (or last) run.
    ImportProgress progress_;
    bool stopping_ = false;
};

}  // namespace sorenta
