// Work off the user-interface thread.
#include "qtkit/AsyncTask.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>
#include <future>
#include <memory>
#include <vector>

using namespace sorenta;

class AsyncTaskTest : public QObject {
    Q_OBJECT

private slots:
    void runsOnAWorkerAndDeliversTheResultAfterItsProgressOnTheContextThread()
    {
        QObject context;
        QThread* const uiThread = QThread::currentThread();
        std::vector<int> seen;
        bool progressOnUiThread = true;
        QThread* workerThread = nullptr;
        bool resultOnUiThread = false;
        QFuture<int> future = AsyncTask::RunThenCallback(
            &context,
            [&] {
                workerThread = QThread::currentThread();
                for (int step = 1; step <= 3; ++step)
                    AsyncTask::Deliver(&context, [&, step] {
                        progressOnUiThread = progressOnUiThread && QThread::currentThread() == uiThread;
                        seen.push_back(step);
                    });
                return 4;
            },
            [&](int result) {
                resultOnUiThread = QThread::currentThread() == uiThread;
                seen.push_back(result);
            });
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), std::size_t{4}, 60000);
        QCOMPARE(seen, (std::vector<int>{1, 2, 3, 4}));
        QVERIFY(future.isFinished());
        QVERIFY(workerThread != nullptr && workerThread != uiThread);
        QVERIFY(progressOnUiThread);
        QVERIFY(resultOnUiThread);
    }

    void aTaskWithoutResultCallsBackToo()
    {
        QObject context;
        bool ran = false;
        bool called = false;
        AsyncTask::RunThenCallback(&context, [&] { ran = true; }, [&] { called = ran; });
        QTRY_VERIFY_WITH_TIMEOUT(called, 60000);
    }

    void nothingIsCalledWhenTheContextIsGone()
    {
        auto context = std::make_unique<QObject>();
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        bool called = false;
        QFuture<int> future = AsyncTask::RunThenCallback(
            context.get(),
            [opened] {
                opened.wait();
                return 1;
            },
            [&](int) { called = true; });
        context.reset();
        gate.set_value();
        future.waitForFinished();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    void runAndWaitKeepsDeliveringWhileTheTaskRuns()
    {
        QObject context;
        std::promise<void> deliveredOnUi;
        std::future<void> delivered = deliveredOnUi.get_future();
        // The task returns only once the waiting thread has handled its delivery.
        const int result = AsyncTask::RunAndWait([&] {
            AsyncTask::Deliver(&context, [&] { deliveredOnUi.set_value(); });
            delivered.wait();
            return 42;
        });
        QCOMPARE(result, 42);

        bool ran = false;
        AsyncTask::RunAndWait([&] { ran = true; });
        QVERIFY(ran);
    }
};

QTEST_MAIN(AsyncTaskTest)
#include "AsyncTaskTest.moc"
