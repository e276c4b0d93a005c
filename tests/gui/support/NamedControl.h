#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace sorenta {

// A control of a window or dialog by its design name (its object name); the test stops at once when
// the window has no such control of that type.
template <typename Control>
Control* Named(const QObject& window, const QString& name)
{
    auto* control = window.findChild<Control*>(name);
    if (control == nullptr)
        qFatal("%s has no control %s of the expected type", qPrintable(window.objectName()), qPrintable(name));
    return control;
}

}  // namespace sorenta
