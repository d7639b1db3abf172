#include "page_request_guard.h"

#include "page_request_rule.h"
#include "program_directory.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBrowser)

namespace tplus::desktop {

void PageRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const bool image = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage &&
                       info.requestMethod() == QByteArrayLiteral("GET");
    const PageSettings settings =
        loadPageSettings(tplus::programPath(QString::fromLatin1(kPageSettingsFileName)));
    if (pageRequestAllowed(info.requestUrl(), image, settings))
        return;
    qCInfo(lcBrowser) << "page request blocked:" << info.requestUrl().toDisplayString().left(200);
    info.block(true);
}

} // namespace tplus::desktop
