#pragma once

#include "sitelistlimit.h"

#include <QStringListModel>

// The site list: the addresses the cycle visits in turn, index 0 first. The window's address
// box shows this model as its list, so that what the box holds and what the cycle walks are
// one and the same.
class SiteList : public QStringListModel {
    Q_OBJECT
public:
    using QStringListModel::QStringListModel;

    int count() const { return rowCount(); }
    QString entry(int index) const;
    // The most entries the list holds: the address box's limit unless set otherwise.
    int limit() const { return m_limit; }
    void setLimit(int most) { m_limit = most; }
    // Appends at the end, up to the limit; returns how many were taken.
    int append(const QStringList& entries);
    // Inserts at the top; false when the list is full.
    bool insertAtTop(const QString& entry);
    void clear();

    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    int m_limit = maxSiteListEntries;
};
