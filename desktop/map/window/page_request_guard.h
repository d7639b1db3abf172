#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace tplus::desktop {

// Blocks every request of the pages that pageRequestAllowed() refuses, with
// the tile and chart addresses of "pages.ini" as they are at that moment.
class PageRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

} // namespace tplus::desktop
