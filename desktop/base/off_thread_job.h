#pragma once

#include <QEventLoop>
#include <QList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tplus::desktop {

// Work on the handheld's folder tree runs on a thread of its own while the
// window's thread waits with its events going on: a hung mount holds that
// thread, never the window. A job the wait gives up on is abandoned: its
// thread ends whenever the system call returns, and what it did is dropped.
class OffThreadJob {
public:
    using Work = std::function<bool(OffThreadJob&)>;
    static std::shared_ptr<OffThreadJob> start(Work work);

    // The worker's side.
    void markConnected();
    void reportProgress(int percent);
    bool abandoned() const;
    // Whether the worker reached the handheld (markConnected()).
    bool connected() const;
    // Runs finish under the job's lock unless the job was abandoned; false
    // when abandoned. The commit of a copy goes here, so a copy given up on
    // never lands.
    bool unlessAbandoned(const std::function<bool()>& finish);

    struct WaitOptions {
        int connectMs = 500; // for markConnected()
        int stallMs = 5000;  // after it, between two progress reports or until the end
        std::function<void(int percent)> onProgress;
        std::function<bool()> cancelled;
        QEventLoop::ProcessEventsFlags events = QEventLoop::AllEvents;
    };
    // The work's result; nullopt when the time was up or the wait was
    // cancelled (the job is then abandoned).
    std::optional<bool> wait(const WaitOptions& options);

private:
    OffThreadJob() = default;
    void finish(bool result);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_connected = false;
    bool m_done = false;
    bool m_abandoned = false;
    bool m_result = false;
    QList<int> m_progress;
};

} // namespace tplus::desktop
