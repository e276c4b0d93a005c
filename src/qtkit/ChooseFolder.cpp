#include "qtkit/ChooseFolder.h"

#include <QDialog>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>

namespace sorenta {

QPoint CentredDialogPlace(int desktopWidth, int desktopHeight, int dialogWidth, int dialogHeight)
{
    return QPoint(desktopWidth / 2 - dialogWidth / 2, desktopHeight / 2 - dialogHeight / 2);
}

QString FirstUseFolder(const QStringList& mediaRoots, const QString& home)
{
    for (const QString& root : mediaRoots) {
        const QStringList mounted = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!mounted.isEmpty())
            return QDir(root).absoluteFilePath(mounted.front());
    }
    return home;
}

QStringList RemovableMediaRoots()
{
    const QString user = qEnvironmentVariable("USER", QDir::home().dirName());
    return {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user};
}

namespace {

// The chooser's file model writes dates and sizes in the system's locale, which need not be
// Japanese: these two columns are written again in the Japanese locale.
class JapaneseFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr || role != Qt::DisplayRole || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        if (index.column() == 3)
            return japanese.toString(files->lastModified(source), QLocale::ShortFormat);
        return files->isDir(source) ? QString() : japanese.formattedDataSize(files->size(source));
    }
};

// Centres the dialog when it is shown, once its size is final, and once more when the window
// system has told the frame's size (after the dialog is on the screen; before, the frame counts as
// the client alone and the dialog would stand low by half the title bar).
class CentreWhenShown final : public QObject {
public:
    explicit CentreWhenShown(QWidget* dialog) : QObject(dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == dialog_ && !shown_) {
            shown_ = true;
            Centre();
            // The frame is known once the window system shows the window.
            if (QWindow* window = dialog_->windowHandle())
                window->installEventFilter(this);
        } else if (event->type() == QEvent::Expose && watched != dialog_ && !reCentred_
                   && dialog_->frameGeometry().size() != centredFrame_) {
            reCentred_ = true;
            Centre();
        }
        return false;
    }

private:
    void Centre()
    {
        const QScreen* screen = dialog_->screen() != nullptr ? dialog_->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return;
        const QRect desktop = screen->geometry();
        const QRect frame = dialog_->frameGeometry();
        centredFrame_ = frame.size();
        dialog_->move(desktop.topLeft() + CentredDialogPlace(desktop.width(), desktop.height(), frame.width(), frame.height()));
    }

    QWidget* dialog_;
    bool shown_ = false;
    bool reCentred_ = false;
    QSize centredFrame_;
};

QString RunChooser(const QString& prompt, QWidget* owner, const QString& startFolder)
{
    // The prompt sits above a chooser that lives inside the dialog rather than in a window of its own.
    QDialog dialog(owner);
    dialog.setWindowTitle(kProgramTitle);
    auto* layout = new QVBoxLayout(&dialog);
    QString shown = prompt;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto* label = new QLabel(shown, &dialog);
    label->setObjectName(QStringLiteral("prompt"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);

    auto* chooser = new QFileDialog(&dialog);
    chooser->setWindowFlags(Qt::Widget);  // a dialog is made a window of its own unless told otherwise
    chooser->setObjectName(QStringLiteral("chooser"));
    chooser->setOption(QFileDialog::DontUseNativeDialog, true);
    chooser->setFileMode(QFileDialog::Directory);
    // Only folders of the file system are offered, which is all that flag bit 1 asks.
    chooser->setOption(QFileDialog::ShowDirsOnly, true);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    chooser->setProxyModel(new JapaneseFileColumns(chooser));
    layout->addWidget(chooser);
    chooser->setVisible(true);  // a dialog stays hidden until shown, even inside another
    QObject::connect(chooser, &QFileDialog::finished, &dialog, &QDialog::done);

    const bool startsThere = !startFolder.isEmpty() && QFileInfo(startFolder).isDir();
    chooser->setDirectory(startsThere ? startFolder : FirstUseFolder(RemovableMediaRoots(), QDir::homePath()));
    if (!startFolder.isEmpty())
        dialog.installEventFilter(new CentreWhenShown(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = chooser->selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace

QString ChooseFolder(const QString& prompt, QWidget* owner, void* /*root*/, int /*flags*/, const QString& startFolder,
                     MessageBoxes& boxes)
{
    try {
        return RunChooser(prompt, owner, startFolder);
    } catch (const std::exception& error) {
        boxes.Stop(owner, QString::fromUtf8(error.what()));
    } catch (...) {
        boxes.Stop(owner, QStringLiteral("フォルダを選べませんでした。"));
    }
    return {};
}

}  // namespace sorenta
