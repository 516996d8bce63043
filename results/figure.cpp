#include "figure.h"

using namespace Qt::StringLiterals;

namespace figures {

QString name(Figure figure) {
    switch (figure) {
    case Figure::ms:
        return u"ms"_s;
    case Figure::ttfbMs:
        return u"ttfb_ms"_s;
    case Figure::loadMs:
        return u"load_ms"_s;
    case Figure::fcpMs:
        return u"fcp_ms"_s;
    case Figure::lcpMs:
        return u"lcp_ms"_s;
    case Figure::cls:
        return u"cls"_s;
    }
    return {};
}

std::optional<Figure> fromName(QStringView text) {
    for (const Figure figure : all) {
        if (text == name(figure)) {
            return figure;
        }
    }
    return std::nullopt;
}

std::optional<double> of(const LoadRecord& record, Figure figure) {
    switch (figure) {
    case Figure::ms:
        return record.ended() ? std::optional<double>(static_cast<double>(record.ms))
                              : std::nullopt;
    case Figure::ttfbMs:
        return record.ttfbMs;
    case Figure::loadMs:
        return record.loadMs;
    case Figure::fcpMs:
        return record.fcpMs;
    case Figure::lcpMs:
        return record.lcpMs;
    case Figure::cls:
        return record.cls;
    }
    return std::nullopt;
}

bool isTime(Figure figure) {
    return figure != Figure::cls;
}

} // namespace figures
