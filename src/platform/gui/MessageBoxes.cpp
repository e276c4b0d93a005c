/*
 * Shows modal Qt message boxes under the program's title: each call returns only after its box is
 * closed, and AskYesNo gives true for the Yes button alone.
 */
#include "platform/gui/MessageBoxes.h"

#include <QMessageBox>

namespace sorenta {

void QtMessageBoxes::Inform(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, kProgramTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtMessageBoxes::AskYesNo(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, kProgramTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

void QtMessageBoxes::Stop(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, kProgramTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace sorenta
