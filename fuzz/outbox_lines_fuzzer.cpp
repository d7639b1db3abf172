// The outbox line reader on any file content: lines, the number and text of
// each, the safety check and the GSM conversion; what is kept reads back the same.
#include "fuzz_support.h"
#include "gsm_alphabet.h"
#include "outbox_queue.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus;
    using namespace tplus::gateway;
    const QString folder = tplus::fuzz::scratchFolder() + QStringLiteral("/outbox");
    QDir().mkpath(folder);
    tplus::fuzz::writeScratchFile(QStringLiteral("outbox/sms.txt"), data, size);
    const OutboxQueue queue(folder);
    const QList<QByteArray> lines = queue.readLines(QStringLiteral("sms.txt"));
    const QString hex = QString::fromLatin1(tplus::fuzz::inputBytes(data, size).toHex());
    for (const QByteArray& line : lines) {
        TPLUS_FUZZ_CHECK(!line.contains('\n'), hex);
        const OutboxLine split = OutboxLine::split(line);
        TPLUS_FUZZ_CHECK(!split.number.contains(';'), hex);
        if (split.unsafeReason().isEmpty()) {
            TPLUS_FUZZ_CHECK(!split.text.contains('\x1a') && !split.text.contains('\x1b'), hex);
            const GsmText gsm = toGsmText(split.text);
            if (gsm.ok())
                TPLUS_FUZZ_CHECK(gsm.septets.size() <= kSmsSeptets, hex);
        }
    }
    // The lines still to send, rewritten, read back as they were.
    queue.keepLines(QStringLiteral("sms.txt"), lines);
    if (!lines.isEmpty())
        TPLUS_FUZZ_CHECK(queue.readLines(QStringLiteral("sms.txt")) == lines, hex);
    return 0;
}
