#include "qtkit/MessageBoxes.h"

#include <QMessageBox>

namespace sorenta {

namespace {

// Texts often hold a folder's name, which may hold anything: never read as rich text.
int Show(QMessageBox::Icon icon, QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, kProgramTitle, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

}  // namespace

void QtMessageBoxes::Inform(QWidget* parent, const QString& text)
{
    Show(QMessageBox::NoIcon, parent, text, QMessageBox::Ok);
}

bool QtMessageBoxes::AskYesNo(QWidget* parent, const QString& text)
{
    return Show(QMessageBox::NoIcon, parent, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtMessageBoxes::Stop(QWidget* parent, const QString& text)
{
    Show(QMessageBox::Critical, parent, text, QMessageBox::Ok);
}

}  // namespace sorenta
