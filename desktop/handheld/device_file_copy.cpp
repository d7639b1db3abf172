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

bool DeviceFileCopy::runOn(OffThreadJob& job, const QString& root, QString* why) const {
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!rootAnswers(root))
        return fail(QStringLiteral("The handheld is not connected."));
    job.markConnected();
    const std::optional<LocalEnds> ends = localEnds(*this, root);
    if (!ends)
        return fail(QStringLiteral("\"%1\" is not a path on the handheld.")
                        .arg(operation == CopyOperation::coCopyDesktopToCE ? targetFilename
                                                                           : sourceFilename));
    const bool fromDevice = operation == CopyOperation::coCopyCEToDesktop;
    const QString sourceName = fromDevice ? sourceFilename : ends->source;
    if (!QFileInfo::exists(ends->source))
        return fail(fromDevice ? QStringLiteral("The handheld has no file \"%1\".").arg(sourceName)
                               : QStringLiteral("There is no file \"%1\".").arg(sourceName));
    if (QFileInfo(ends->source).isDir())
        return fail(QStringLiteral("\"%1\" is a folder, not a file.").arg(sourceName));
    QFile source(ends->source);
    if (!source.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("\"%1\" cannot be read: %2.").arg(sourceName, source.errorString()));
    const qint64 size = source.size();
    // The copy comes into the shared program directory: never through a link.
    try {
        refuseUnsafeWriteTarget(ends->target);
    } catch (const IoError&) {
        return false;
    }
    QSaveFile target(ends->target);
    const QString targetName = fromDevice ? ends->target : targetFilename;
    if (!target.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("The copy \"%1\" cannot be made: %2.")
                        .arg(targetName, target.errorString()));
    qint64 done = 0;
    for (;;) {
        const QByteArray chunk = source.read(kCopyChunkBytes);
        if (source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return fail(QStringLiteral("Reading \"%1\" failed after %2 bytes: %3.")
                            .arg(sourceName)
                            .arg(done)
                            .arg(source.errorString()));
        }
        if (target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return fail(QStringLiteral("Writing the copy \"%1\" failed: %2.")
                            .arg(targetName, target.errorString()));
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
    if (job.unlessAbandoned([&target] { return target.commit(); }))
        return true;
    if (!job.abandoned())
        return fail(QStringLiteral("The copy \"%1\" cannot be completed: %2.")
                        .arg(targetName, target.errorString()));
    return false;
}

} // namespace tplus::desktop
