// "databases.ini", read from the program directory for both aliases; what a
// message shows of a connection never holds its password.
#include "alias.h"
#include "fuzz_support.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::db;
    tplus::fuzz::writeScratchFile(QStringLiteral("databases.ini"), data, size);
    for (const char* alias : {kFixedAlias, kLiftAndShiftAlias}) {
        const ConnectionSpec spec = resolveAlias(QString::fromLatin1(alias));
        TPLUS_FUZZ_CHECK(spec.driver == QLatin1String("QSQLITE") ||
                             spec.driver == QLatin1String("QPSQL"),
                         spec.driver);
        TPLUS_FUZZ_CHECK(spec.alias == QLatin1String(alias), spec.alias);
        // A password made of the description's own separators proves nothing.
        const QString& password = spec.password;
        const QString shown =
            spec.user + spec.host + spec.databaseName + QString::number(spec.port);
        static const QRegularExpression separators(QStringLiteral("[@:/]"));
        if (!password.isEmpty() && !shown.contains(password) && !password.contains(separators))
            TPLUS_FUZZ_CHECK(!spec.describe().contains(password), spec.describe());
    }
    return 0;
}
