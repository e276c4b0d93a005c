#include "platform/gui/QtMediaTransferUi.h"

#include "platform/gui/ChooseFolder.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QString>
#include <exception>
#include <thread>

namespace sorenta {

QtMediaTransferUi::QtMediaTransferUi(QWidget* window, MessageBoxes& boxes, std::function<void()> refreshViewer)
    : window_(window), boxes_(boxes), refreshViewer_(std::move(refreshViewer))
{
}

std::string QtMediaTransferUi::ChooseFolder(const std::string& prompt, const std::string& startFolder)
{
    // Owner 0, root 0 and flags 1, as every caller of the picker passes them.
    return sorenta::ChooseFolder(QString::fromStdString(prompt), nullptr, nullptr, 1,
                                 QString::fromStdString(startFolder), boxes_)
        .toStdString();
}

void QtMediaTransferUi::ShowMessage(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    boxes_.Inform(window_, shown);
}

void QtMediaTransferUi::RunWork(const std::function<void()>& work)
{
    // The window goes on painting while the files are copied; input waits, busy mode has disabled
    // the commands anyway.
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

void QtMediaTransferUi::RefreshViewer()
{
    if (refreshViewer_)
        refreshViewer_();
}

}  // namespace sorenta
