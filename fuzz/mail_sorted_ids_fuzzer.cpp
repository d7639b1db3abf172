// "mail_sorted_ids.txt": the ids read from any content are written and read
// back whole.
#include "fuzz_support.h"
#include "mail_sorted_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::gateway;
    const QString path =
        tplus::fuzz::writeScratchFile(QStringLiteral("mail_sorted_ids.txt"), data, size);
    const MailSortedIds file(path);
    const QSet<QString> ids = file.load();
    file.save(ids);
    TPLUS_FUZZ_CHECK(file.load() == ids, QStringList(ids.values()).join(QLatin1Char('|')));
    return 0;
}
