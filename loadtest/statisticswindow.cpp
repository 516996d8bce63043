#include "statisticswindow.h"

#include "clipboard.h"
#include "loadstatistics.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QStringList headings = {u"Address"_s, u"Loads"_s,   u"OK"_s,        u"HTTP errors"_s,
                              u"Failed"_s,  u"Cut off"_s, u"Median ms"_s, u"p95 ms"_s,
                              u"Max ms"_s,  u"Last ms"_s};

// A cell that sorts by its number; an absent value is an empty cell.
QTableWidgetItem* cell(const std::optional<double>& value) {
    auto* item = new QTableWidgetItem;
    if (value) {
        item->setData(Qt::DisplayRole, qRound64(*value));
    }
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void fill(QTableWidget* table, int row, const AddressStatistics& stats, const QString& name) {
    table->setItem(row, 0, new QTableWidgetItem(name));
    const std::optional<double> values[] = {stats.loads,  stats.ok,     stats.httpErrors,
                                            stats.failed, stats.cutOff, stats.median(),
                                            stats.p95(),  stats.max(),  stats.lastMs};
    for (int column = 1; column < headings.size(); ++column) {
        table->setItem(row, column, cell(values[column - 1]));
    }
}
} // namespace

StatisticsWindow::StatisticsWindow(const LoadStatistics& statistics, Clipboard& clipboard,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window), m_statistics(statistics), m_clipboard(clipboard) {
    setObjectName(u"statistics"_s);
    setWindowTitle(u"Statistics"_s);
    m_table = new QTableWidget(0, static_cast<int>(headings.size()), this);
    m_table->setHorizontalHeaderLabels(headings);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The figures as wide as they need, the address as wide as the user drags it.
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->resizeSection(0, 380);
    header->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // An address keeps its host and the end of its path in sight.
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_busy = new QLabel(this);
    auto* copyButton = new QPushButton(u"&Copy"_s, this);
    connect(copyButton, &QPushButton::clicked, this, &StatisticsWindow::copy);
    auto* copyKey = new QShortcut(QKeySequence::Copy, this);
    connect(copyKey, &QShortcut::activated, this, &StatisticsWindow::copy);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_busy);
    layout->addWidget(copyButton, 0, Qt::AlignRight);
    resize(1080, 360);

    connect(&m_statistics, &LoadStatistics::changed, this, &StatisticsWindow::refresh);
    refresh();
}

void StatisticsWindow::refresh() {
    // Filled unsorted, then sorted again as the user last chose.
    m_table->setSortingEnabled(false);
    const auto& rows = m_statistics.rows();
    m_table->setRowCount(static_cast<int>(rows.size()) + 1);
    int row = 0;
    for (const AddressStatistics& stats : rows) {
        fill(m_table, row++, stats, stats.address);
    }
    fill(m_table, row, m_statistics.total(), u"Total"_s);
    m_table->setSortingEnabled(true);
    m_busy->setText(
        u"Loads taken while the host was busy above %1 %: %2"_s.arg(LoadStatistics::busyHost)
            .arg(m_statistics.busyLoads()));
}

QString StatisticsWindow::asText() const {
    QString text = headings.join(u'\t') + u'\n';
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < m_table->columnCount(); ++column) {
            const QTableWidgetItem* item = m_table->item(row, column);
            fields.append(item ? item->text() : QString());
        }
        text += fields.join(u'\t') + u'\n';
    }
    return text;
}

void StatisticsWindow::copy() {
    m_clipboard.setText(asText());
}
