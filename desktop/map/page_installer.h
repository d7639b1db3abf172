#pragma once

#include <QString>
#include <QStringList>

namespace tplus::desktop {

// The pages shipped beside the executables, with the script library files
// they load, as paths relative to the folder that holds them.
const QStringList& shippedPageFiles();

// What an installation did: the files copied, and one line for each that
// could not be (naming the file and why).
struct PageInstallResult {
    QStringList copied;
    QStringList problems;
};

// Copies every shipped file that is missing from the program directory into
// it; a file already there is never replaced (the operator may have adapted
// it). Nothing to do when both folders are the same.
PageInstallResult installMissingPages(const QString& shippedFolder, const QString& programFolder);

} // namespace tplus::desktop
