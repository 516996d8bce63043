#include "pagescripts.h"

#include <QVariantMap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// The largest contentful paint candidate, the layout shifts as Web Vitals count them (the
// largest burst: shifts less than 1 s apart, a burst at most 5 s long, none right after the
// user's input), the resources asked for with their bytes (Resource Timing, which lists the
// requests that failed too), and the resources that failed to load (an element's error event:
// a network error or an error status).
const QString observerScript = uR"(
(() => {
  const v = window.__vantrel = { lcp: -1, cls: 0, burst: 0, first: -1, last: -1,
                                 resources: 0, bytes: 0, failed: 0 };
  const observe = (type, take) => {
    try { new PerformanceObserver(list => list.getEntries().forEach(take))
              .observe({type, buffered: true}); } catch (e) {}
  };
  observe('largest-contentful-paint', e => { v.lcp = e.startTime; });
  observe('layout-shift', e => {
    if (e.hadRecentInput) return;
    if (v.burst > 0 && (e.startTime - v.last > 1000 || e.startTime - v.first > 5000)) v.burst = 0;
    if (v.burst === 0) v.first = e.startTime;
    v.burst += e.value; v.last = e.startTime;
    v.cls = Math.max(v.cls, v.burst);
  });
  observe('resource', e => {
    // The browser's own fetch of the site's icon is no resource of the page's.
    if (e.initiatorType === 'other' && /\/favicon\.ico$/.test(new URL(e.name).pathname)) return;
    v.resources++; v.bytes += e.transferSize || 0;
  });
  addEventListener('error', e => {
    const t = e.target;
    if (t && t !== window && (t.src || t.href)) v.failed++;
  }, true);
})();
)"_s;

const QString figuresScript = uR"(
(() => {
  const e = performance.getEntriesByType('navigation')[0];
  if (!e) return null;
  const v = window.__vantrel || {};
  const fcp = performance.getEntriesByName('first-contentful-paint')[0];
  return { timeOrigin: performance.timeOrigin, ttfb: e.responseStart,
           dom: e.domContentLoadedEventEnd, load: e.loadEventEnd, bytes: e.transferSize,
           fcp: fcp ? fcp.startTime : -1, lcp: v.lcp, cls: v.cls, resources: v.resources,
           failed: v.failed, resourceBytes: v.bytes };
})()
)"_s;

// A figure the page measured: none where it was not (-1, missing, not a number).
std::optional<double> measured(const QVariantMap& answer, const QString& name) {
    const QVariant value = answer.value(name);
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(number) || number < 0) {
        return std::nullopt;
    }
    return number;
}

template <typename Whole>
std::optional<Whole> measuredWhole(const QVariantMap& answer, const QString& name) {
    const auto number = measured(answer, name);
    return number ? std::optional<Whole>(static_cast<Whole>(*number)) : std::nullopt;
}
} // namespace

QString pagescripts::observer() {
    return observerScript;
}

QString pagescripts::figures() {
    return figuresScript;
}

LoadTracker::Figures pagescripts::figuresOf(const QVariant& answer) {
    LoadTracker::Figures figures;
    const QVariantMap timing = answer.toMap();
    // A document the server has not answered yet has no time to its first byte.
    const auto ttfb = measured(timing, u"ttfb"_s);
    const auto origin = measured(timing, u"timeOrigin"_s);
    if (!ttfb || *ttfb <= 0 || !origin) {
        return figures;
    }
    figures.timeOrigin = origin;
    figures.ttfbMs = ttfb;
    figures.domMs = measured(timing, u"dom"_s);
    figures.loadMs = measured(timing, u"load"_s);
    figures.bytes = measuredWhole<qint64>(timing, u"bytes"_s);
    figures.fcpMs = measured(timing, u"fcp"_s);
    figures.lcpMs = measured(timing, u"lcp"_s);
    figures.cls = measured(timing, u"cls"_s);
    figures.resources = measuredWhole<int>(timing, u"resources"_s);
    figures.failedResources = measuredWhole<int>(timing, u"failed"_s);
    figures.resourceBytes = measuredWhole<qint64>(timing, u"resourceBytes"_s);
    return figures;
}

QString pagescripts::markPainted(quint64 load) {
    return u"requestAnimationFrame(() => requestAnimationFrame(() => { window.vantrelPainted = %1; }));"_s
        .arg(load);
}

QString pagescripts::paintedFor(quint64 load) {
    return u"window.vantrelPainted === %1"_s.arg(load);
}

bool pagescripts::painted(const QVariant& answer) {
    return answer.toBool();
}

QString pagescripts::countWorkers() {
    return u"navigator.serviceWorker && navigator.serviceWorker.getRegistrations().then("
           u"found => { window.__vantrelWorkers = found.length; }, () => {}); 0"_s;
}

QString pagescripts::workersCounted() {
    return u"window.__vantrelWorkers || 0"_s;
}

int pagescripts::workersOf(const QVariant& answer) {
    return answer.toInt();
}

QString pagescripts::ping() {
    return u"0"_s;
}
