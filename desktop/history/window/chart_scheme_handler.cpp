#include "chart_scheme_handler.h"

#include "chart_renderer.h"

#include <QBuffer>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

namespace tplus::desktop {

void ChartSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (url.path() != QLatin1String("/chart")) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(renderChartPng(parseChartRequest(QUrlQuery(url))));
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("image/png"), body);
}

} // namespace tplus::desktop
