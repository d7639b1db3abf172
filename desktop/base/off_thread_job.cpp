#include "off_thread_job.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <thread>
#include <utility>

namespace tplus::desktop {

std::shared_ptr<OffThreadJob> OffThreadJob::start(Work work) {
    std::shared_ptr<OffThreadJob> job(new OffThreadJob);
    std::thread([job, work = std::move(work)] { job->finish(work(*job)); }).detach();
    return job;
}

void OffThreadJob::finish(bool result) {
    const std::lock_guard lock(m_mutex);
    m_result = result;
    m_done = true;
    m_changed.notify_all();
}

void OffThreadJob::markConnected() {
    const std::lock_guard lock(m_mutex);
    m_connected = true;
    m_changed.notify_all();
}

void OffThreadJob::reportProgress(int percent) {
    const std::lock_guard lock(m_mutex);
    m_progress.append(percent);
    m_changed.notify_all();
}

bool OffThreadJob::connected() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

bool OffThreadJob::abandoned() const {
    const std::lock_guard lock(m_mutex);
    return m_abandoned;
}

bool OffThreadJob::unlessAbandoned(const std::function<bool()>& finish) {
    const std::lock_guard lock(m_mutex);
    return !m_abandoned && finish();
}

std::optional<bool> OffThreadJob::wait(const WaitOptions& options) {
    QDeadlineTimer deadline(options.connectMs);
    bool connectSeen = false;
    for (;;) {
        std::unique_lock lock(m_mutex);
        const QList<int> progress = std::exchange(m_progress, {});
        const bool connected = m_connected;
        const bool done = m_done;
        const bool result = m_result;
        lock.unlock();

        if (options.onProgress)
            for (int percent : progress)
                options.onProgress(percent);
        if ((connected && !connectSeen) || !progress.isEmpty())
            deadline = QDeadlineTimer(options.stallMs);
        connectSeen = connected;
        if (done)
            return result;
        const bool cancelled = options.cancelled && options.cancelled();
        if (cancelled || deadline.hasExpired()) {
            lock.lock();
            // Finished meanwhile: the next round hands over its last reports.
            if (m_done)
                continue;
            m_abandoned = true;
            return std::nullopt;
        }
        QCoreApplication::processEvents(options.events, 10);
        lock.lock();
        m_changed.wait_for(lock, std::chrono::milliseconds(5),
                           [this] { return m_done || !m_progress.isEmpty(); });
    }
}

} // namespace tplus::desktop
