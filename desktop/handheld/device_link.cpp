#include "device_link.h"

#include "device_root.h"
#include "off_thread_job.h"
#include "pda_link_settings.h"

#include <QFileInfo>

namespace tplus::desktop {

namespace {

// A listing that has reached the handheld gets this long to finish.
constexpr int kListingLimitMs = 30000;

} // namespace

DeviceLink::DeviceLink(RootSource root, ProgressFactory progress)
    : m_root(root ? std::move(root) : RootSource(handheldRoot)), m_progress(std::move(progress)) {}

std::optional<QList<DeviceFileInfo>> DeviceLink::find(const DeviceFileSearch& search) {
    const QString root = m_root();
    auto found = std::make_shared<QList<DeviceFileInfo>>();
    const std::shared_ptr<OffThreadJob> job =
        OffThreadJob::start([root, search, found](OffThreadJob& self) {
            if (!rootAnswers(root))
                return false;
            self.markConnected();
            *found = search.listBelow(root);
            return true;
        });
    OffThreadJob::WaitOptions wait;
    wait.connectMs = search.timeOut;
    wait.stallMs = kListingLimitMs;
    // The window keeps painting; a click waits for the answer.
    wait.events = QEventLoop::ExcludeUserInputEvents;
    const std::optional<bool> connected = job->wait(wait);
    if (!connected || !*connected)
        return std::nullopt;
    return *found;
}

bool DeviceLink::copy(const DeviceFileCopy& copy) {
    m_lastCopyFailure.clear();
    if (copy.sourceFilename.isEmpty() || copy.targetFilename.isEmpty()) {
        m_lastCopyFailure = QStringLiteral("The copy names no file.");
        return false;
    }
    if (copy.operation == CopyOperation::coCopyDesktopToCE &&
        !QFileInfo(copy.sourceFilename).isFile()) {
        m_lastCopyFailure = QStringLiteral("There is no file \"%1\".").arg(copy.sourceFilename);
        return false;
    }
    std::unique_ptr<CopyProgress> progress;
    if (m_progress && copy.formProperties.visible)
        progress = m_progress(copy.formProperties);
    const QString label = copy.formProperties.labelCaption + copy.sourceFilename;
    // The file's name from the start, not from the first chunk on.
    if (progress)
        progress->step(0, label);
    const QString root = m_root();
    auto why = std::make_shared<QString>();
    const std::shared_ptr<OffThreadJob> job = OffThreadJob::start(
        [root, copy, why](OffThreadJob& self) { return copy.runOn(self, root, why.get()); });
    OffThreadJob::WaitOptions wait;
    wait.connectMs = copy.timeOut;
    wait.stallMs = copy.timeOut;
    CopyProgress* shown = progress.get();
    wait.onProgress = [shown, label](int percent) {
        if (shown)
            shown->step(percent, label);
    };
    bool givenUp = false;
    wait.cancelled = [shown, &givenUp] {
        return givenUp = givenUp || (shown && shown->cancelled());
    };
    const std::optional<bool> result = job->wait(wait);
    if (result && *result)
        return true;
    const double seconds = copy.timeOut / 1000.0;
    if (result) // the worker ended and wrote why before it did
        m_lastCopyFailure = *why;
    else if (givenUp)
        m_lastCopyFailure = QStringLiteral("The copy was given up before it was complete.");
    else if (!job->connected())
        m_lastCopyFailure = QStringLiteral("The handheld did not answer within %1 s.").arg(seconds);
    else
        m_lastCopyFailure =
            QStringLiteral("The handheld stopped answering during the copy (no data for %1 s).")
                .arg(seconds);
    return false;
}

} // namespace tplus::desktop
