#include "page_request_rule.h"

#include "page_files.h"

#include <QRegularExpression>

#include <optional>

namespace tplus::desktop {

namespace {

bool isNetworkScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The template as a pattern: its placeholders stand for what tile addresses
// put there (numbers, a subdomain, "@2x"), the rest is taken as written.
QRegularExpression tilePattern(const QString& tileTemplate) {
    QString pattern = QRegularExpression::escape(tileTemplate);
    pattern.replace(QStringLiteral("\\{s\\}"), QStringLiteral("[a-z0-9-]+"));
    pattern.replace(QStringLiteral("\\{r\\}"), QStringLiteral("(@2x)?"));
    for (const char* number : {"\\{z\\}", "\\{x\\}", "\\{y\\}"})
        pattern.replace(QLatin1String(number), QStringLiteral("-?[0-9]+"));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// "https://{s}.tiles.example:8080/…" as "https://*.tiles.example:8080": the
// port always, so that only that one service is reached directly.
std::optional<QString> directServer(const QString& address) {
    static const QRegularExpression server(
        QStringLiteral("^(https?)://(\\[[0-9a-f:.]+\\]|[a-z0-9.-]*(\\{s\\}[a-z0-9.-]*)?)"
                       "(:([0-9]{1,5}))?(/|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = server.match(address);
    if (!match.hasMatch() || match.captured(2).isEmpty())
        return std::nullopt;
    const QString scheme = match.captured(1).toLower();
    QString host = match.captured(2).toLower();
    host.replace(QStringLiteral("{s}"), QStringLiteral("*"));
    const int port = match.captured(5).isEmpty() ? (scheme == QLatin1String("https") ? 443 : 80)
                                                 : match.captured(5).toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(port);
}

} // namespace

QStringList pageDirectServers(const PageSettings& settings) {
    QStringList servers;
    for (const QString& address : {settings.tiles, settings.chartBase})
        if (const std::optional<QString> server = directServer(address))
            servers.append(*server);
    servers.removeDuplicates();
    return servers;
}

bool isTileAddress(const QUrl& url, const QString& tileTemplate) {
    if (tileTemplate.isEmpty())
        return false;
    return tilePattern(tileTemplate).match(url.toString(QUrl::FullyEncoded)).hasMatch();
}

bool pageRequestAllowed(const QUrl& url, bool isImage, const PageSettings& settings) {
    const QString scheme = url.scheme();
    if (scheme == QLatin1String(kPageScheme))
        return url.host() == QLatin1String(kPageHost);
    // Made inside the page itself: nothing is read or sent.
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
        scheme == QLatin1String("about"))
        return true;
    if (!isImage)
        return false;
    const QUrl chartBase(settings.chartBase);
    if (scheme == chartBase.scheme() &&
        url.toString(QUrl::FullyEncoded)
            .startsWith(chartBase.toString(QUrl::FullyEncoded) + QStringLiteral("/chart?")))
        return true;
    return isNetworkScheme(scheme) && isTileAddress(url, settings.tiles);
}

} // namespace tplus::desktop
