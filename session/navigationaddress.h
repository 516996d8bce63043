#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The address a typed text stands for, made as a browser's address bar makes one (a scheme is
// added to a bare host); none for a text that makes no address the engine can load.
std::optional<QUrl> navigationAddress(const QString& text);

// The address a site list entry stands for, as navigationAddress() makes it; none also for an
// entry holding control characters (a tab aside) or bytes that were no text, as a binary
// file's lines do: of them an address would keep whatever letters they hold.
std::optional<QUrl> listedAddress(const QString& entry);
