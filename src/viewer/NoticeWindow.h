#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace sorenta {

// Shows a message that needs no answer (a download saved) in a box of its own that keeps nothing
// waiting: the window goes on working while it is open, and several stand side by side. The box
// closes itself with its OK button and is then deleted.
QMessageBox* ShowNotice(QWidget* parent, const QString& text);

}  // namespace sorenta
