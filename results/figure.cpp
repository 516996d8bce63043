/*
 * Maps the Figure and Statistic enums to and from the names that the results file's columns and
 * the thresholds use, and reads a figure's value from a load record. Lookup by name walks a list
 * of values and compares each one's name(). A name handled in a switch is therefore found only if
 * its value also appears in figures::all or in statisticFromName's own list.
 */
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
    // Reached only for a value outside the enumerators.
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
        // A load that did not end has no load time, rather than its partial ms.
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
    // Every figure except cls is measured in ms.
    return figure != Figure::cls;
}

} // namespace figures

QString statisticName(Statistic statistic) {
    switch (statistic) {
    case Statistic::p50:
        return u"p50"_s;
    case Statistic::p75:
        return u"p75"_s;
    case Statistic::p95:
        return u"p95"_s;
    case Statistic::p99:
        return u"p99"_s;
    case Statistic::max:
        return u"max"_s;
    case Statistic::mean:
        return u"mean"_s;
    }
    return {};
}

std::optional<Statistic> statisticFromName(QStringView name) {
    // A Statistic missing from this list could never be found by its name.
    for (const Statistic statistic : {Statistic::p50, Statistic::p75, Statistic::p95,
                                      Statistic::p99, Statistic::max, Statistic::mean}) {
        if (name == statisticName(statistic)) {
            return statistic;
        }
    }
    return std::nullopt;
}
