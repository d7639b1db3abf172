#include "page_scheme_handler.h"

#include "page_files.h"
#include "program_directory.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>

namespace tplus::desktop {

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != QByteArrayLiteral("GET") ||
        url.host() != QLatin1String(kPageHost)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const std::optional<PageFile> file = pageFileFor(tplus::programDirectory(), url.path());
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QFile source(file->path);
    if (!source.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(source.read(kMaxPageFileBytes));
    body->open(QIODevice::ReadOnly);
    job->reply(file->mimeType, body);
}

} // namespace tplus::desktop
