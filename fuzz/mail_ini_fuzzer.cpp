// The mail exchange's "mail.ini".
#include "fuzz_support.h"
#include "mail_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::gateway;
    const QString path = tplus::fuzz::writeScratchFile(QStringLiteral("mail.ini"), data, size);
    const MailSettings settings = loadMailSettings(path);
    TPLUS_FUZZ_CHECK(settings.exchangeSeconds > 0, QString::number(settings.exchangeSeconds));
    const QByteArray& sha = settings.certificateSha256;
    TPLUS_FUZZ_CHECK(sha.isEmpty() || (sha.size() == 64 && sha == sha.toLower() &&
                                       !QByteArray::fromHex(sha).isEmpty()),
                     QString::fromLatin1(sha));
    for (const QString& problem : settings.problems)
        TPLUS_FUZZ_CHECK(problem.contains(path), problem);
    return 0;
}
