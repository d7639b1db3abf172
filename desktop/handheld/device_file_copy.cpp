#include "device_file_copy.h"

#include "ansi_text_file.h"
#include "device_path.h"
#include "device_root.h"
#include "io_error.h"
#include "off_thread_job.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace tplus::desktop {

namespace {

struct LocalEnds {
    QString source;
    QString target;
};

std::optional<LocalEnds> localEnds(const DeviceFileCopy& copy, const QString& root) {
    const bool toDevice = copy.operation == CopyOperation::coCopyDesktopToCE;
    const std::optional<QString> device =
        localDevicePath(root, toDevice ? copy.targetFilename : copy.sourceFilename);
    if (!device)
        return std::nullopt;
    if (toDevice)
        return LocalEnds{copy.sourceFilename, *device};
    return LocalEnds{*device, copy.targetFilename};
}

int percentOf(qint64 done, qint64 size) {
    return size > 0 ? static_cast<int>(done * 100 / size) : 100;
}

} // namespace

bool DeviceFileCopy::runOn(OffThreadJob& job, const QString& root) const {
    if (!rootAnswers(root))
        return false;
    job.markConnected();
    const std::optional<LocalEnds> ends = localEnds(*this, root);
    if (!ends || QFileInfo(ends->source).isDir())
        return false;
    QFile source(ends->source);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = source.size();
    // The copy comes into the shared program directory: never through a link.
    try {
        refuseUnsafeWriteTarget(ends->target);
    } catch (const IoError&) {
        return false;
    }
    QSaveFile target(ends->target);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    qint64 done = 0;
    for (;;) {
        const QByteArray chunk = source.read(kCopyChunkBytes);
        if (source.error() != QFileDevice::NoError || target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
        done += chunk.size();
        job.reportProgress(percentOf(done, size));
        if (job.abandoned()) {
            target.cancelWriting();
            return false;
        }
        if (chunk.size() < kCopyChunkBytes)
            break;
    }
    return job.unlessAbandoned([&target] { return target.commit(); });
}

} // namespace tplus::desktop
