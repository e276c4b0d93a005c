#include "viewer/NoticeWindow.h"

#include "qtkit/MessageBoxes.h"

#include <QMessageBox>

namespace sorenta {

QMessageBox* ShowNotice(QWidget* parent, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Information, kProgramTitle, text, QMessageBox::Ok, parent);
    // A folder's name may hold anything: never read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return box;
}

}  // namespace sorenta
