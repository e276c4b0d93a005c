// Work off the user-interface thread.
#include "qtkit/AsyncTask.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sorenta;

// Checks which thread AsyncTask runs its callbacks on, in what order, and what becomes of
// exceptions. Results reach the test thread through its event loop, so the tests either wait with
// the QTRY macros, which keep handling events, or process events themselves.
class AsyncTaskTest : public QObject {
    Q_OBJECT

private slots:
    void runsOnAWorkerAndDeliversTheResultAfterItsProgressOnTheContextThread()
    {
        QObject context;
        QThread* const uiThread = QThread::currentThread();
        // Filled by callbacks on the context's thread, not by the worker itself, so it needs no
        // lock.
        std::vector<int> seen;
        bool progressOnUiThread = true;
        QThread* workerThread = nullptr;
        bool resultOnUiThread = false;
        QFuture<void> future = AsyncTask::RunThenCallback(
            &context,
            [&] {
                workerThread = QThread::currentThread();
                for (int step = 1; step <= 3; ++step)
                    AsyncTask::Deliver(&context, [&, step] {
                        // Combined with the earlier value, so a single delivery on the wrong
                        // thread leaves it false.
                        progressOnUiThread = progressOnUiThread && QThread::currentThread() == uiThread;
                        seen.push_back(step);
                    });
                return 4;
            },
            [&](int result) {
                resultOnUiThread = QThread::currentThread() == uiThread;
                seen.push_back(result);
            },
            [](const std::string&) { QFAIL("the task did not throw"); });
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), std::size_t{4}, 60000);
        // The result 4 comes last: progress delivered by the task may not be overtaken by its
        // return value.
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
        // Takes its value from ran, so it turns true only if the task's work was done before the
        // callback.
        AsyncTask::RunThenCallback(&context, [&] { ran = true; }, [&] { called = ran; }, [](const std::string&) {});
        QTRY_VERIFY_WITH_TIMEOUT(called, 60000);
    }

    void nothingIsCalledWhenTheContextIsGone()
    {
        auto context = std::make_unique<QObject>();
        std::promise<void> gate;
        // A shared future can be copied into the task, which keeps the task lambda copyable; a
        // plain std::future could only be moved.
        std::shared_future<void> opened = gate.get_future().share();
        bool called = false;
        QFuture<void> future = AsyncTask::RunThenCallback(
            context.get(),
            [opened] {
                opened.wait();
                return 1;
            },
            [&](int) { called = true; }, [&](const std::string&) { called = true; });
        // The order matters: the context is destroyed while the task still waits at the gate, so
        // the task is certain to finish after it is gone.
        context.reset();
        gate.set_value();
        future.waitForFinished();
        // Gives a wrongly posted callback the chance to run; without this, called could be false
        // merely because no events had been handled.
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
            // The promise is set by a delivery on the waiting thread. If RunAndWait blocked
            // without handling events, task and caller would wait for each other forever.
            delivered.wait();
            return 42;
        });
        QCOMPARE(result, 42);

        bool ran = false;
        AsyncTask::RunAndWait([&] { ran = true; });
        QVERIFY(ran);
    }

    // A task that throws ends as a failed task on the context's thread, with what it threw; the result
    // callback is not called, and nothing is left running.
    void aTaskThatThrowsEndsAsAFailureWithItsMessage()
    {
        QObject context;
        QThread* const uiThread = QThread::currentThread();
        std::vector<std::string> failures;
        bool failedOnUiThread = false;
        bool succeeded = false;
        // Shared by both tasks below, which is safe to count on because it runs on the context's
        // thread.
        const auto failed = [&](const std::string& message) {
            failedOnUiThread = QThread::currentThread() == uiThread;
            failures.push_back(message);
        };
        QFuture<void> withResult = AsyncTask::RunThenCallback(
            &context, []() -> std::string { throw std::runtime_error("the store could not be read"); },
            [&](const std::string&) { succeeded = true; }, failed);
        // An int carries no message, so this failure must arrive as "an unknown error".
        AsyncTask::RunThenCallback(&context, [] { throw 7; }, [&] { succeeded = true; }, failed);
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), std::size_t{2}, 60000);
        QVERIFY(!succeeded);
        QVERIFY(failedOnUiThread);
        QVERIFY(withResult.isFinished());
        // The two tasks may finish in either order, so the messages are sorted before the
        // comparison.
        std::sort(failures.begin(), failures.end());
        QCOMPARE(failures, (std::vector<std::string>{"an unknown error", "the store could not be read"}));
    }

    // What a waited-for task throws reaches the waiting caller as it was thrown.
    void runAndWaitHandsWhatTheTaskThrewToTheCaller()
    {
        bool caught = false;
        try {
            // Thrown as a length_error and caught as one: a copy cut down to a base class would
            // miss the handler below and leave the test with an exception.
            AsyncTask::RunAndWait([]() -> int { throw std::length_error("too long"); });
        } catch (const std::length_error& error) {
            caught = std::string(error.what()) == "too long";
        }
        QVERIFY(caught);
    }
};

// Supplies main with an application object, which the event handling above relies on. The moc file
// is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(AsyncTaskTest)
#include "AsyncTaskTest.moc"
