#include "navigationaddress.h"

std::optional<QUrl> navigationAddress(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    // A web address without a host names nothing to load.
    if ((url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
        url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}
