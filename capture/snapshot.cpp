#include "snapshot.h"

#include "failurelog.h"

#include "browsercontrol.h"
#include "clipboard.h"
#include "imageholder.h"
#include "picturebox.h"
#include "twips.h"
#include "wholefile.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr double canvasTop = 765; // twips; the canvas never moves
} // namespace

QString Snapshot::snapshotName(const QString& address) {
    return QString(address).replace(u':', u'~').replace(u'\\', u'@').replace(u'/', u'_');
}

QString Snapshot::snapshotPath(const QString& address) const {
    return m_program.file(snapshotName(address) + u".bmp"_s);
}

std::optional<Failure> Snapshot::dosnapshot() {
    m_view.window->repaint();

    // The canvas is as large as the browser less a margin. A browser too small for it stops
    // the capture before anything changes.
    const double height = m_view.WebControl->Height() - canvasTop - 15;
    const double width = m_view.WebControl->Width() - 10;
    if (height < 0 || width < 0) {
        return Failure{380, u"The browser is too small for a snapshot (it needs at least "
                            u"10 x 780 twips)."_s};
    }
    const QSize size(twips::toPixelsX(width), twips::toPixelsY(height));
    m_view.docbgrd->resize(size);

    // The window's displayed client area, page included, from 5 pixels in and 0 down.
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    if (!size.isEmpty()) {
        QPainter painter(&canvas);
        painter.drawPixmap(0, 0, m_view.client->grab(QRect(QPoint(5, 0), size)));
    }
    m_view.docbgrd->setPicture(canvas);

    const QString path = snapshotPath(m_view.cboAddress->currentText());

    // From here on a step that fails is skipped and the next runs. The file is replaced only
    // once the new picture is wholly written, so a failed save keeps an older one.
    QBuffer bmp;
    bmp.open(QIODevice::WriteOnly);
    QString reason;
    if (!m_program.resolved()) {
        reason = u"the program folder's name does not lead to it"_s;
    } else if (!QImageWriter(&bmp, "BMP").write(m_view.docbgrd->picture())) {
        reason = u"the picture could not be encoded"_s;
    } else {
        writeWholeFile(path, bmp.data(), &reason);
    }
    if (!reason.isEmpty()) {
        qCWarning(failureLog) << "snapshot not saved to" << path << ":" << reason;
    }

    m_view.snapshot->setPicture(QImage());
    if (QFileInfo(path).isFile()) { // a FIFO or a device there would be read for ever
        m_view.snapshot->setPicture(QImage(path, "BMP"));
    }

    m_clipboard.clear();
    if (!m_view.snapshot->picture().isNull()) {
        m_clipboard.setImage(m_view.snapshot->picture());
    }
    return std::nullopt;
}
