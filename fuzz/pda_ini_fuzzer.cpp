// The desktop manager's "pda.ini", read from the program directory.
#include "fuzz_support.h"
#include "pda_link_settings.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::desktop;
    tplus::fuzz::writeScratchFile(QString::fromLatin1(kPdaSettingsFile), data, size);
    const QString root = handheldRoot();
    TPLUS_FUZZ_CHECK(root.isEmpty() || QDir::isAbsolutePath(root), root);
    return 0;
}
