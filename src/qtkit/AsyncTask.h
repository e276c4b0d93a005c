#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

// Work off the user-interface thread: a function runs on a worker of Qt's thread pool and its
// result comes back on the thread of a context object (the UI thread for a window). Nothing a task
// throws crosses into Qt's event loop: it comes back as a failure.
namespace sorenta::AsyncTask {

// How a task ended: its result (nothing for a task without result), or what it threw.
template <typename Result>
struct Ended {
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    std::exception_ptr thrown;
};

// The text of what a task threw: what() of a standard exception, else a fixed text.
inline std::string FailureText(const std::exception_ptr& thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an unknown error";
    }
}

// The task, made to return how it ended instead of throwing.
template <typename Task>
auto Catching(Task task)
{
    using Result = std::invoke_result_t<Task>;
    return [task = std::move(task)]() mutable {
        Ended<Result> ended;
        try {
            if constexpr (std::is_void_v<Result>) {
                task();
                ended.result = true;
            } else {
                ended.result.emplace(task());
            }
        } catch (...) {
            ended.thrown = std::current_exception();
        }
        return ended;
    };
}

// Runs task on a worker and, once it has returned, calls then(result) (then() for a task without
// result) on context's thread; when the task threw, failed(text) is called there in its place, so
// whoever shows the work as running hears of its end either way. Nothing is called when context is
// gone by then. The future lets the owner wait for the task, as a window must before it is destroyed.
template <typename Task, typename Then, typename Failed>
QFuture<void> RunThenCallback(QObject* context, Task task, Then then, Failed failed)
{
    using Result = std::invoke_result_t<Task>;
    QFuture<Ended<Result>> future = QtConcurrent::run(Catching(std::move(task)));
    auto* watcher = new QFutureWatcher<Ended<Result>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, then = std::move(then), failed = std::move(failed)]() mutable {
                         watcher->deleteLater();
                         Ended<Result> ended = watcher->future().result();
                         if (ended.thrown)
                             failed(FailureText(ended.thrown));
                         else if constexpr (std::is_void_v<Result>)
                             then();
                         else
                             then(std::move(*ended.result));
                     });
    watcher->setFuture(future);
    return QFuture<void>(future);
}

// Runs task on a worker while the caller waits in an event loop of its own: the window keeps
// painting and the worker's deliveries arrive, but user input waits until the task has returned.
// What the task throws is thrown here, on the caller's thread, once the loop has ended.
template <typename Task>
std::invoke_result_t<Task> RunAndWait(Task task)
{
    using Result = std::invoke_result_t<Task>;
    QEventLoop loop;
    QFutureWatcher<Ended<Result>> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QFuture<Ended<Result>> future = QtConcurrent::run(Catching(std::move(task)));
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    future.waitForFinished();
    Ended<Result> ended = future.result();
    if (ended.thrown)
        std::rethrow_exception(ended.thrown);
    if constexpr (!std::is_void_v<Result>)
        return std::move(*ended.result);
}

// From a worker: calls function on context's thread, after what is already queued there. context
// must still exist at the call; a delivery still queued when context goes is dropped.
template <typename Function>
void Deliver(QObject* context, Function function)
{
    QMetaObject::invokeMethod(context, std::move(function), Qt::QueuedConnection);
}

}  // namespace sorenta::AsyncTask
