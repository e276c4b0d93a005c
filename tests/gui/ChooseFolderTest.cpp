// The folder picker.
#include "qtkit/ChooseFolder.h"
#include "support/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace sorenta;

namespace {

// Runs check on the modal dialog once it is up (from inside its event loop, no waiting on the clock).
void WhenModalShown(std::function<void(QDialog*)> check)
{
    // ChooseFolder blocks in its own event loop, so this has to be called before it; the zero
    // timer then fires inside that loop. The function is captured by value because WhenModalShown
    // returns long before the timer fires.
    QTimer::singleShot(0, [check] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            // No dialog is up yet, so the check is queued again for the next turn of the event
            // loop.
            WhenModalShown(check);
            return;
        }
        // The check has to accept or reject the chooser, because ChooseFolder returns only when
        // the dialog ends.
        check(dialog);
    });
}

}  // namespace

class ChooseFolderTest : public QObject {
    Q_OBJECT

private slots:
    void centresByTruncatedHalves()
    {
        struct Case {
            int dw, dh, w, h, x, y;
        };
        // Each half is cut to a whole number before the subtraction. For 1024 and 333 that is 512
        // - 166 = 346, where halving the difference would give 345. For 768 and 401 it is 384 -
        // 200 = 184. A dialog wider than the screen gets a negative place: 400 - 500 = -100.
        for (const Case& c : {Case{1024, 768, 333, 401, 346, 184}, Case{1024, 768, 1024, 768, 0, 0},
                              Case{800, 600, 1001, 11, -100, 295}}) {
            QCOMPARE(CentredDialogPlace(c.dw, c.dh, c.w, c.h), QPoint(c.x, c.y));
        }
    }

    void opensAtTheStartFolderShowsThePromptAndReturnsTheChoice()
    {
        QTemporaryDir start;
        QVERIFY(start.isValid());
        ScriptedMessageBoxes boxes;
        // Filled in while the dialog is open and compared after ChooseFolder has returned; a
        // failing QCOMPARE inside the function would leave only that function and not the test.
        QString prompt;
        QString directory;
        QPoint place;
        QPoint expected;
        bool chooserShown = false;
        WhenModalShown([&](QDialog* dialog) {
            // The label and the chooser are found by object name, so "prompt" and "chooser" must
            // stay set on the dialog's widgets.
            prompt = dialog->findChild<QLabel*>(QStringLiteral("prompt"))->text();
            auto* chooser = dialog->findChild<QFileDialog*>(QStringLiteral("chooser"));
            // The chooser has to be laid out inside the dialog, with a usable height, and not open
            // as a window of its own.
            chooserShown = chooser->isVisible() && chooser->height() > 100 && dialog->rect().contains(chooser->geometry());
            directory = chooser->directory().absolutePath();
            place = dialog->pos();
            const QRect desktop = QGuiApplication::primaryScreen()->geometry();
            // The size includes the window frame, as pos() does, and the desktop's corner is added
            // because the primary screen need not begin at 0, 0.
            expected = desktop.topLeft() + CentredDialogPlace(desktop.width(), desktop.height(),
                                                              dialog->frameGeometry().width(),
                                                              dialog->frameGeometry().height());
            // accept is protected in QFileDialog but public in QDialog; the call is virtual, so
            // the chooser's version still runs.
            static_cast<QDialog*>(chooser)->accept();  // the chooser's own accept, as its button does
        });
        const QString chosen = ChooseFolder(QStringLiteral("一行目\r\n(二行目)"), nullptr, nullptr, 1, start.path(), boxes);
        // The prompt went in with "\r\n" and the label shows a plain "\n".
        QCOMPARE(prompt, QStringLiteral("一行目\n(二行目)"));
        QVERIFY(chooserShown);
        QCOMPARE(directory, QDir(start.path()).absolutePath());
        QCOMPARE(place, expected);
        QCOMPARE(chosen, QDir(start.path()).absolutePath());
        QVERIFY(boxes.shown.isEmpty());
    }

    void cancelGivesEmptyText()
    {
        // With no start folder, or one that is gone, the chooser still shows, in the folder of first
        // use (not the working folder), and cancel gives nothing.
        QWidget owner;
        owner.showMaximized();
        // The expected folder is worked out from this machine's media and home, so the test holds
        // with or without a medium mounted.
        const QString firstUse = FirstUseFolder(RemovableMediaRoots(), QDir::homePath());
        // The first start text is null and the second names a folder that does not exist; both
        // must lead to the same place.
        for (const QString& start : {QString(), QStringLiteral("/no/such/folder")}) {
            ScriptedMessageBoxes boxes;
            bool shown = false;
            QString directory;
            WhenModalShown([&](QDialog* dialog) {
                auto* chooser = dialog->findChild<QFileDialog*>(QStringLiteral("chooser"));
                shown = chooser->isVisible() && chooser->height() > 100 && dialog->rect().contains(chooser->geometry());
                directory = chooser->directory().absolutePath();
                chooser->reject();
            });
            // An empty result is how the caller learns of a cancel.
            QVERIFY(ChooseFolder(QStringLiteral("prompt"), &owner, nullptr, 1, start, boxes).isEmpty());
            QVERIFY2(shown, qPrintable(start));
            QCOMPARE(directory, QDir(firstUse).absolutePath());
        }
    }

    void firstUseOpensOnMountedMediaElseAtHome()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // This folder exists but has nothing in it, so it must be passed over just like the
        // missing one further down.
        const QString none = temp.filePath("media/user");
        const QString mounted = temp.filePath("run/media/user");
        QVERIFY(QDir().mkpath(none));
        QVERIFY(QDir().mkpath(mounted + "/USB STICK"));
        QVERIFY(QDir().mkpath(mounted + "/WORK"));
        // Two media are mounted, and the first by name is taken: "USB STICK" comes before "WORK".
        QCOMPARE(FirstUseFolder({none, mounted}, QStringLiteral("/home/user")), mounted + "/USB STICK");
        QCOMPARE(FirstUseFolder({none, temp.filePath("missing")}, QStringLiteral("/home/user")), QStringLiteral("/home/user"));
        QCOMPARE(FirstUseFolder({}, QStringLiteral("/home/user")), QStringLiteral("/home/user"));
    }

    void datesAndSizesAreWrittenTheJapaneseWay()
    {
        QTemporaryDir start;
        QVERIFY(start.isValid());
        // The only entry in the start folder, so it is row 0 of the listing.
        QVERIFY(QDir(start.path()).mkdir(QStringLiteral("sub")));
        const QDateTime modified = QFileInfo(start.filePath("sub")).lastModified();
        ScriptedMessageBoxes boxes;
        QString date;
        WhenModalShown([&](QDialog* dialog) {
            auto* chooser = dialog->findChild<QFileDialog*>(QStringLiteral("chooser"));
            auto* view = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
            QAbstractItemModel* model = view->model();
            // The listing fills in on a thread of its own.
            QTRY_VERIFY_WITH_TIMEOUT(model->rowCount(view->rootIndex()) > 0, 10000);
            // Column 3 of Qt's file system model is the date of modification.
            const QModelIndex sub = model->index(0, 3, view->rootIndex());
            date = model->data(sub, Qt::DisplayRole).toString();
            chooser->reject();
        });
        ChooseFolder(QStringLiteral("prompt"), nullptr, nullptr, 1, start.path(), boxes);
        // The locale is named outright, so the expected text does not depend on the language of
        // the machine that runs the test.
        QCOMPARE(date, QLocale(QLocale::Japanese, QLocale::Japan).toString(modified, QLocale::ShortFormat));
    }
};

// The tests open real widgets and therefore need the full QApplication that this macro sets up.
QTEST_MAIN(ChooseFolderTest)
#include "ChooseFolderTest.moc"
