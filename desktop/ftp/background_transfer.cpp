#include "background_transfer.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <exception>
#include <thread>

namespace tplus::desktop {

void runInBackground(const QString& what, TransferDisplay* display,
                     const std::function<void(const TransferControl&)>& work) {
    std::atomic<bool> cancelRequested{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> progressPending{false};
    std::exception_ptr failure;

    QObject receiver; // lives on this thread; what is posted to it runs here
    QEventLoop loop;
    auto showProgress = [&] {
        progressPending = false;
        if (display)
            display->progress(done.load(), total.load());
    };

    TransferControl control;
    control.progress = [&](qint64 bytes, qint64 size) {
        done = bytes;
        total = size;
        // One queued update at a time: a fast transfer does not flood the loop.
        if (display && !progressPending.exchange(true))
            QMetaObject::invokeMethod(&receiver, showProgress, Qt::QueuedConnection);
    };
    control.cancelled = [&] { return cancelRequested.load(); };

    if (display)
        display->begin(what, [&] { cancelRequested = true; });
    std::thread worker([&] {
        try {
            work(control);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &receiver, [&] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // The last value, whatever was still queued.
    if (display) {
        display->progress(done.load(), total.load());
        display->end();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tplus::desktop
