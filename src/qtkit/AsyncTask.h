#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

// Work off the user-interface thread: a function runs on a worker of Qt's thread pool and its
// result comes back on the thread of a context object (the UI thread for a window).
namespace sorenta::AsyncTask {

// Runs task on a worker and, once it has returned, calls then(result) (then() for a task without
// result) on context's thread; nothing is called when context is gone by then. The future lets the
// owner wait for the task, as a window must before it is destroyed.
template <typename Task, typename Then>
QFuture<std::invoke_result_t<Task>> RunThenCallback(QObject* context, Task task, Then then)
{
    using Result = std::invoke_result_t<Task>;
    QFuture<Result> future = QtConcurrent::run(std::move(task));
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, then = std::move(then)]() mutable {
                         if constexpr (std::is_void_v<Result>)
                             then();
                         else
                             then(watcher->future().result());
                         watcher->deleteLater();
                     });
    watcher->setFuture(future);
    return future;
}

// Runs task on a worker while the caller waits in an event loop of its own: the window keeps
// painting and the worker's deliveries arrive, but user input waits until the task has returned.
template <typename Task>
std::invoke_result_t<Task> RunAndWait(Task task)
{
    using Result = std::invoke_result_t<Task>;
    QEventLoop loop;
    QFutureWatcher<Result> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QFuture<Result> future = QtConcurrent::run(std::move(task));
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    future.waitForFinished();
    if constexpr (!std::is_void_v<Result>)
        return future.result();
}

// From a worker: calls function on context's thread, after what is already queued there. context
// must still exist at the call; a delivery still queued when context goes is dropped.
template <typename Function>
void Deliver(QObject* context, Function function)
{
    QMetaObject::invokeMethod(context, std::move(function), Qt::QueuedConnection);
}

}  // namespace sorenta::AsyncTask
