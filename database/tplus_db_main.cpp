// tplus-db: makes and checks logger databases.
//   tplus-db create [alias or file ...]
//   tplus-db check FILE
#include "provisioning.h"
#include "schema.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr, "usage: tplus-db create [alias or file ...]\n"
                         "       tplus-db check FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("create")) {
        int status = 0;
        for (const auto& r : tplus::db::provisionAll(args)) {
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
