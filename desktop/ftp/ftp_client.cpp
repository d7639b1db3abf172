#include "ftp_client.h"

#include <QRegularExpression>

namespace tplus::desktop {

QStringList namesMatching(const QStringList& names, const QString& wildcard) {
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(wildcard),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& name : names)
        if (pattern.match(name).hasMatch())
            out << name;
    return out;
}

} // namespace tplus::desktop
