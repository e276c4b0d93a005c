// Japanese whatever the session's locale: Qt's own texts (message box buttons, the folder chooser)
// and the browser's own pages (a site that cannot be reached, a folder's listing). The test runs
// under LANG=C.
#include "qtkit/ChooseFolder.h"
#include "qtkit/JapaneseQt.h"
#include "qtkit/MessageBoxes.h"
#include "support/WebEngineTestSupport.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "viewer/QtWebBrowser.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <unistd.h>

using namespace sorenta;

namespace {

// Upper bound in milliseconds for a single wait. A wait ends as soon as its condition holds, so
// the size costs time only when something fails.
constexpr int kGenerousMs = 60000;

// runJavaScript answers later through its callback, so the function turns the event loop until
// done is set. A timeout gives an empty string, which callers polling with contains() read as "not
// there yet".
QString BodyText(QtWebBrowser& browser)
{
    QString text;
    bool done = false;
    browser.page()->runJavaScript("document.body ? document.body.innerText : ''", QWebEngineScript::ApplicationWorld,
                                  [&](const QVariant& value) {
                                      text = value.toString();
                                      done = true;
                                  });
    return QTest::qWaitFor([&] { return done; }, kGenerousMs) ? text : QString();
}

// Runs the action once the first modal dialog of the given kind is up, then closes it.
template <typename Dialog>
void WhenUp(const std::function<void(Dialog*)>& action)
{
    // The call that opens the dialog blocks the test in a nested event loop, so the action has to
    // come from a timer that was started beforehand.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // With no modal widget, or one of another class, the cast gives null and the timer tries
        // again 20 ms later.
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before the action so that it runs once; deleteLater because the timer is
            // still in the middle of its own signal.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start(20);
}

}  // namespace

class ViewerLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void yesNoBoxSpeaksJapanese()
    {
        // A folder's name that would read as markup is shown as it is.
        const QString text = "/media/<b>usb</b>&amp;\r\nに保存しますか";
        QStringList captions;
        QString shown;
        WhenUp<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                captions.append(button->text());
            // The text is recorded only for a plain-text box, so the comparison below fails both
            // for a wrong format and for a changed text.
            if (box->textFormat() == Qt::PlainText)
                shown = box->text();
            box->button(QMessageBox::No)->click();
        });
        QtMessageBoxes boxes;
        QVERIFY(!boxes.AskYesNo(nullptr, text));
        QCOMPARE(shown, text);
        QCOMPARE(captions.size(), 2);
        QVERIFY2(captions.filter("はい").size() == 1 && captions.filter("いいえ").size() == 1, qPrintable(captions.join(",")));
    }

    void folderChooserSpeaksJapanese()
    {
        QStringList captions;
        WhenUp<QDialog>([&](QDialog* dialog) {
            // The file dialog sits inside the modal one and is found by object name; rejecting it
            // makes ChooseFolder return an empty string.
            auto* chooser = dialog->findChild<QFileDialog*>("chooser");
            for (auto* box : chooser->findChildren<QDialogButtonBox*>())
                for (QAbstractButton* button : box->buttons())
                    captions.append(button->text());
            chooser->reject();
        });
        ScriptedMessageBoxes boxes;
        TempFolder start;
        QCOMPARE(ChooseFolder("保存先を選んでください", nullptr, nullptr, 1, QString::fromStdString(start.path().string()), boxes),
                 QString());
        QVERIFY2(captions.filter("キャンセル").size() == 1, qPrintable(captions.join(",")));
    }

    void browserPagesSpeakJapanese()
    {
        QtWebBrowser browser({});
        browser.resize(800, 600);
        browser.show();
        // A port that was free a moment ago: nobody answers there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // The port was picked by the system and must be read before close(), after which
        // serverPort() gives 0.
        const quint16 port = probe.serverPort();
        probe.close();
        QSignalSpy finished(&browser, &QWebEngineView::loadFinished);
        browser.Navigate2(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QVERIFY(finished.wait(kGenerousMs));
        // loadFinished can come before the error page has its text, so the body is polled.
        QVERIFY(WaitUntil([&] { return BodyText(browser).contains("このサイトにアクセスできません"); }, kGenerousMs));

        TempFolder folder;
        WriteFileBytes(folder / "0820031113.htm", "<html></html>");
        finished.clear();
        browser.Navigate2(QString::fromStdString(folder.path().string()) + "/");
        QVERIFY(finished.wait(kGenerousMs));
        QVERIFY(WaitUntil([&] { const QString text = BodyText(browser); return text.contains("0820031113.htm") && text.contains("のインデックス"); },
                          kGenerousMs));
    }
};

int main(int argc, char* argv[])
{
    PrepareWebEngineForTests();
    // Set before QApplication is built, because Qt reads the locale at start-up; LC_ALL is set too
    // since it outranks LANG.
    qputenv("LANG", "C");
    qputenv("LC_ALL", "C");
    qputenv("LANGUAGE", "");
    QApplication application(argc, argv);
    if (!UseJapaneseForQt(application)) {
        qCritical("Qt's Japanese translations are not installed");
        return 1;
    }
    ViewerLanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ViewerLanguageXvfbTest.moc"
