#pragma once

#include "ftp_client.h"

#include <QString>

#include <functional>

namespace tplus::desktop {

// What the operator sees of a running transfer: called on the window's
// thread. cancel() may be called from there while the transfer runs.
class TransferDisplay {
public:
    virtual ~TransferDisplay() = default;
    virtual void begin(const QString& what, std::function<void()> cancel) = 0;
    virtual void progress(qint64 done, qint64 total) = 0;
    virtual void end() = 0;
};

// Runs work on a worker thread while the calling thread's event loop keeps
// turning, so that the window repaints and its cancel button works; returns
// when the work is done and rethrows what it threw. Progress reaches the
// display on the calling thread, the latest value first.
void runInBackground(const QString& what, TransferDisplay* display,
                     const std::function<void(const TransferControl&)>& work);

} // namespace tplus::desktop
