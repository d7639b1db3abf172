#include "io_error.h"

namespace tplus {

QString notValidIntegerText(const QString& value) {
    return QStringLiteral("'%1' is not a valid integer value").arg(value);
}

QString cannotCreateFileText(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason);
}

} // namespace tplus
