#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The address a typed text stands for, made as a browser's address bar makes one (a scheme is
// added to a bare host); none for a text that makes no address the engine can load.
std::optional<QUrl> navigationAddress(const QString& text);
