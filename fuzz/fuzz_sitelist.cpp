// libFuzzer target: any bytes as a site list file. The reader must not crash or hang, and the
// list it gives must be written and read back unchanged.
#include "sitelistformat.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromLocal8Bit(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList entries = sitelistformat::parse(text);
    if (sitelistformat::parse(sitelistformat::format(entries)) != entries) {
        std::abort();
    }
    return 0;
}
