/*
 * Makes a loadable address from typed text with QUrl::fromUserInput. It refuses blank text, a
 * result that is invalid or has no scheme, and an http or https address with no host;
 * listedAddress() screens list entries first.
 */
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

std::optional<QUrl> listedAddress(const QString& entry) {
    for (const QChar c : entry) {
        const char16_t code = c.unicode();
        // Rejects C0 controls other than tab, 0x7f through 0x9f, and U+FFFD.
        if ((code < 0x20 && code != u'\t') || (code >= 0x7f && code < 0xa0) ||
            c == QChar::ReplacementCharacter) {
            return std::nullopt;
        }
    }
    return navigationAddress(entry);
}
