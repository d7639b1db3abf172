#pragma once

#include <QStringList>

namespace tplus::desktop {

// The two command-line parameters, compared exactly ("I" is not "i").
struct StartParameters {
    bool importFromPda = false; // first parameter "i"
    bool openMap = false;       // second parameter "open"

    // The arguments after the program name.
    static StartParameters fromArguments(const QStringList& arguments);
};

} // namespace tplus::desktop
