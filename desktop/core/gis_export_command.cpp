#include "gis_export_command.h"

#include "dialogs.h"
#include "gis_export.h"

#include <QFileInfo>

namespace tplus::desktop {

QString exportForGis(db::Connection& database, Dialogs& dialogs, const QDate& today) {
    QString target = dialogs.saveFileName(QString::fromLatin1(kGisExportFilter));
    if (target.isEmpty())
        return {};
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".geojson");
    if (QFileInfo::exists(target) &&
        !dialogs.confirm(QStringLiteral("\"%1\" exists. Replace it?").arg(target)))
        return {};
    const db::GisExport result = db::writeGisExport(database, target, today);
    dialogs.notice(db::gisExportSummary(result, target).join(QLatin1Char('\n')));
    return target;
}

} // namespace tplus::desktop
