// tplus-db: makes and checks logger databases.
//   tplus-db create [alias or file ...]
//   tplus-db upgrade [alias or file ...]
//   tplus-db check FILE
#include "command_line.h"
#include "provisioning.h"
#include "schema.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const tplus::ProgramUsage kUsage{
    QStringLiteral("tplus-db"),
    QStringLiteral("tplus-db create [alias or file ...]\n       tplus-db upgrade [alias or file "
                   "...]\n       tplus-db check FILE"),
    QStringLiteral("create: makes the missing logger databases (both aliases when none is "
                   "given) and never\ntouches one that already holds tables. upgrade: adds to "
                   "an existing logger database\nwhat a newer version keeps beside its tables "
                   "(ledger, indexes), never a row.\ncheck: whether FILE is a logger database "
                   "(exit status 0) or not (1).")};

int usage() {
    std::fputs(tplus::usageText(kUsage).toLocal8Bit().constData(), stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto code = tplus::answerHelpOrVersion(argc, argv, kUsage))
        return *code;
    QCoreApplication app(argc, argv);
    if (const auto code = tplus::refuseUnknownOptions(app.arguments(), kUsage))
        return *code;
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("create") || command == QLatin1String("upgrade")) {
        int status = 0;
        const auto results = command == QLatin1String("create") ? tplus::db::provisionAll(args)
                                                                : tplus::db::upgradeAll(args);
        for (const auto& r : results) {
            std::printf("%s: %s (%s)\n", r.target.toLocal8Bit().constData(),
                        r.message.toLocal8Bit().constData(), r.location.toLocal8Bit().constData());
            if (r.outcome == tplus::db::ProvisionOutcome::Failed)
                status = 1;
        }
        return status;
    }
    if (command == QLatin1String("check") && args.size() == 1) {
        const tplus::db::SchemaCheck check = tplus::db::checkSchemaFile(args.first());
        if (check.ok) {
            std::printf("%s: a logger database\n", args.first().toLocal8Bit().constData());
            return 0;
        }
        std::printf("%s\n", check.reason.toLocal8Bit().constData());
        return 1;
    }
    return usage();
}
