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
    if (copy.sourceFilename.isEmpty() || copy.targetFilename.isEmpty())
        return false;
    if (copy.operation == CopyOperation::coCopyDesktopToCE &&
        !QFileInfo(copy.sourceFilename).isFile())
        return false;
    std::unique_ptr<CopyProgress> progress;
    if (m_progress && copy.formProperties.visible)
        progress = m_progress(copy.formProperties);
    const QString root = m_root();
    const std::shared_ptr<OffThreadJob> job =
        OffThreadJob::start([root, copy](OffThreadJob& self) { return copy.runOn(self, root); });
    OffThreadJob::WaitOptions wait;
    wait.connectMs = copy.timeOut;
    wait.stallMs = copy.timeOut;
    const QString label = copy.formProperties.labelCaption + copy.sourceFilename;
    CopyProgress* shown = progress.get();
    wait.onProgress = [shown, label](int percent) {
        if (shown)
            shown->step(percent, label);
    };
    wait.cancelled = [shown] { return shown && shown->cancelled(); };
    return job->wait(wait).value_or(false);
}

} // namespace tplus::desktop
