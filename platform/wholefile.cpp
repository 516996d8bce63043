#include "wholefile.h"

#include <QSaveFile>

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* reason) {
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    const auto fail = [&file, reason] {
        if (reason) {
            *reason = file.errorString();
        }
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) {
        return fail();
    }
    // A short write must not be committed.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const bool failed = fail();
        file.cancelWriting();
        return failed;
    }
    return file.commit() || fail();
}
