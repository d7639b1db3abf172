#include "command_line.h"

#include <cstdio>
#include <cstring>

namespace tplus {

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

QString usageText(const ProgramUsage& usage) {
    return QStringLiteral("usage: %1\n       %2 --help | --version\n\n%3\n")
        .arg(usage.synopsis, usage.name, usage.summary);
}

QString suiteVersion() {
    return QStringLiteral(TPLUS_VERSION);
}

std::optional<int> answerHelpOrVersion(int argc, char** argv, const ProgramUsage& usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            print(stdout, usageText(usage));
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            print(stdout, QStringLiteral("%1 %2\n").arg(usage.name, suiteVersion()));
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> refuseUnknownOptions(const QStringList& arguments, const ProgramUsage& usage) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(QLatin1Char('-'))) {
            print(stderr, QStringLiteral("%1: unknown option \"%2\"\n%3")
                              .arg(usage.name, arguments.at(i), usageText(usage)));
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace tplus
