/*
 * Site list model holding at most its limit of rows: append takes only what fits, and insertAtTop
 * goes through the insertRows override, which refuses any insertion beyond the room left.
 */
#include "sitelist.h"

#include <algorithm>

QString SiteList::entry(int index) const {
    return data(QStringListModel::index(index), Qt::DisplayRole).toString();
}

int SiteList::append(const QStringList& entries) {
    // Clamped at 0 for a limit set below the count; limit 5, count 3 and 4 entries gives 2 taken.
    const int room = std::max(0, m_limit - count());
    const int taken = std::min(room, static_cast<int>(entries.size()));
    if (taken == 0) {
        return 0;
    }
    const int at = count();
    QStringListModel::insertRows(at, taken);
    for (int i = 0; i < taken; ++i) {
        setData(index(at + i), entries.at(i));
    }
    return taken;
}

bool SiteList::insertAtTop(const QString& entry) {
    if (!insertRows(0, 1)) {
        return false;
    }
    setData(index(0), entry);
    return true;
}

void SiteList::clear() {
    setStringList({});
}

// The list holds at most as many entries as its limit.
bool SiteList::insertRows(int row, int count, const QModelIndex& parent) {
    if (count > m_limit - rowCount()) {
        return false;
    }
    return QStringListModel::insertRows(row, count, parent);
}
