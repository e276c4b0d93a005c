#include "viewer/UserActivation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace sorenta {

namespace {

// Far longer than a click takes to reach the page and come back as a navigation, even on a busy
// machine; far shorter than a page that waits for some click to act on its own would like.
constexpr qint64 kActSpanMs = 10000;

bool IsModifierOnly(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

}  // namespace

UserActivation::UserActivation(QWidget* widget) : QObject(widget), widget_(widget)
{
    // The view draws through child widgets that Chromium replaces when a page moves to another
    // process; a filter on the application sees the input of all of them.
    qApp->installEventFilter(this);
}

UserActivation::~UserActivation() { qApp->removeEventFilter(this); }

bool UserActivation::Take()
{
    const bool fresh = pending_ && since_.isValid() && since_.elapsed() <= kActSpanMs;
    pending_ = false;
    return fresh;
}

bool UserActivation::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool act = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || (type == QEvent::KeyPress && !IsModifierOnly(*static_cast<QKeyEvent*>(event)));
    if (act && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        if (target == widget_ || widget_->isAncestorOf(target)) {
            pending_ = true;
            since_.restart();
        }
    }
    return false;
}

}  // namespace sorenta
