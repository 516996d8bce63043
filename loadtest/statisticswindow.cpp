/*
 * Shows the report's per-address figures in a table that is rebuilt whole whenever the load
 * statistics change. refresh() copies the report's rows, sorts them by the chosen column, fills
 * one table row for each plus a total row, and sizes the columns; fitAddressColumn() then narrows
 * the address column when the window is too small. The columns table drives headings, cell text,
 * colouring and sorting alike, so its order must match the column constants. Copy turns the shown
 * cells into tab-separated text, and Save Report writes the HTML report to a file the user picks.
 */
#include "statisticswindow.h"

#include "clipboard.h"
#include "loadstatistics.h"
#include "report.h"
#include "wholefile.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {
// A column of the table: its heading, and the row's figure under it (the address's column shows
// none), as a whole number or to `decimals`.
struct Column {
    QString heading;
    // Null only for the address column, which fill() skips and refresh() sorts separately, so
    // figure is never called through a null pointer.
    std::optional<double> (*figure)(const AddressRow& row) = nullptr;
    int decimals = 0;
};

// A count is a figure too, for showing and sorting.
template <auto member> std::optional<double> figureOf(const AddressRow& row) {
    // Converts the named member, whether a count or an optional figure, to std::optional<double>,
    // so one sort and one display path serve every column.
    return row.*member;
}

const Column columns[] = {{u"Address"_s},
                          {u"Loads"_s, figureOf<&AddressRow::loads>},
                          {u"OK"_s, figureOf<&AddressRow::ok>},
                          {u"HTTP errors"_s, figureOf<&AddressRow::httpErrors>},
                          {u"Failed"_s, figureOf<&AddressRow::failed>},
                          {u"Cut off"_s, figureOf<&AddressRow::cutOff>},
                          {u"Median ms"_s, figureOf<&AddressRow::medianMs>},
                          {u"p75 ms"_s, figureOf<&AddressRow::p75Ms>},
                          {u"p95 ms"_s, figureOf<&AddressRow::p95Ms>},
                          {u"Max ms"_s, figureOf<&AddressRow::maxMs>},
                          {u"Last ms"_s, figureOf<&AddressRow::lastMs>},
                          {u"FCP p75"_s, figureOf<&AddressRow::fcpP75Ms>},
                          {u"LCP p75"_s, figureOf<&AddressRow::lcpP75Ms>},
                          {u"CLS p75"_s, figureOf<&AddressRow::clsP75>, 3},
                          {u"Failed requests"_s, figureOf<&AddressRow::failedRequests>}};
// Sized from the table itself, so adding a Column widens the table and every loop over it.
constexpr int columnCount = static_cast<int>(std::size(columns));
// The columns of loads that did not end well.
constexpr int httpErrorsColumn = 3;
// These are indexes into columns: HTTP errors, Failed and Cut off are 3 to 5, and fitAddressColumn
// also sums the widths of columns 1 to cutOffColumn.
constexpr int cutOffColumn = 5;
// An address keeps its host and the end of its path in sight, in this much at most.
constexpr int maxAddressWidth = 360;
// ...and in a narrow window, at least this much.
constexpr int minAddressWidth = 120;

// Every cell gets a new item on each call; setItem hands it to the table, which deletes the item
// it replaces. A figure of 2.4 shows as 2 and a CLS of 0.1234 as "0.123"; a missing figure leaves
// the cell empty but still right-aligned.
void fill(QTableWidget* table, int row, const AddressRow& figures, const QString& name) {
    auto* address = new QTableWidgetItem(name);
    address->setToolTip(name);
    table->setItem(row, 0, address);
    for (int column = 1; column < columnCount; ++column) {
        const Column& shown = columns[column];
        auto* item = new QTableWidgetItem;
        if (const std::optional<double> value = shown.figure(figures)) {
            if (shown.decimals > 0) {
                item->setData(Qt::DisplayRole, QString::number(*value, 'f', shown.decimals));
            } else {
                item->setData(Qt::DisplayRole, qRound64(*value));
            }
            // Only a count above zero in columns 3 to 5 turns red; a zero stays plain.
            if (column >= httpErrorsColumn && column <= cutOffColumn && *value > 0) {
                item->setForeground(QColor(192, 0, 0)); // loads that did not end well
            }
        }
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
}
} // namespace

StatisticsWindow::StatisticsWindow(const Report& report, Clipboard& clipboard, QWidget* parent)
    : QWidget(parent, Qt::Window), m_report(report), m_statistics(report.statistics()),
      m_clipboard(clipboard) {
    setObjectName(u"statistics"_s);
    setWindowTitle(u"Statistics"_s);
    m_table = new QTableWidget(0, columnCount, this);
    // Two-line headings: a column is as wide as its figures, not as its name.
    QStringList labels;
    for (const Column& column : columns) {
        // "HTTP errors" becomes "HTTP" over "errors", so the heading is no wider than its longest
        // word.
        labels.append(QString(column.heading).replace(u' ', u'\n'));
    }
    m_table->setHorizontalHeaderLabels(labels);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The figures as wide as they need; the address as wide as it needs up to a limit, and as
    // wide as the user drags it.
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(true);
    // Index -1 shows no arrow, which matches an empty m_sortColumn: the rows start in the report's
    // own order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionsClickable(true);
    // The rows are sorted in refresh(), not by the table's own sorting, so the total row can stay
    // last.
    connect(header, &QHeaderView::sectionClicked, this, &StatisticsWindow::headingClicked);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_busy = new QLabel(this);
    auto* copyButton = new QPushButton(u"&Copy"_s, this);
    connect(copyButton, &QPushButton::clicked, this, &StatisticsWindow::copy);
    auto* copyKey = new QShortcut(QKeySequence::Copy, this);
    connect(copyKey, &QShortcut::activated, this, &StatisticsWindow::copy);
    auto* saveButton = new QPushButton(u"Save &Report..."_s, this);
    saveButton->setObjectName(u"saveReport"_s);
    connect(saveButton, &QPushButton::clicked, this, &StatisticsWindow::chooseReportFile);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_busy);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(copyButton);
    layout->addLayout(buttons);

    // Each change of the statistics rebuilds the table. The first refresh runs before the resize,
    // so widthNeeded() measures columns that are already filled.
    connect(&m_statistics, &LoadStatistics::changed, this, &StatisticsWindow::refresh);
    refresh();
    resize(widthNeeded(), 360);
}

void StatisticsWindow::headingClicked(int column) {
    // A second click on a column sorted ascending turns it descending; a click on any other
    // column, or on one sorted descending, sorts ascending.
    const Qt::SortOrder order = m_sortColumn == column && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    sortByColumn(column, order);
}

void StatisticsWindow::sortByColumn(int column, Qt::SortOrder order) {
    m_sortColumn = column;
    m_sortOrder = order;
    m_table->horizontalHeader()->setSortIndicator(column, order);
    refresh();
}

void StatisticsWindow::refresh() {
    // The rows come back by value, so sorting them never changes the report's own order.
    std::vector<AddressRow> shown = m_report.addressRows();
    if (m_sortColumn) {
        const int column = *m_sortColumn;
        const bool ascending = m_sortOrder == Qt::AscendingOrder;
        if (column == 0) {
            // The steps of a journey by their numbers (#2 before #10), beside the addresses by
            // the journey's name.
            const auto byName = [](const AddressRow& a, const AddressRow& b) {
                // A journey's step is ranked by its journey's name and a plain address by itself.
                // Ties fall through to a case-insensitive comparison, then a case-sensitive one,
                // then the step number, then the row's own address.
                const QString& first = a.step ? a.journey : a.address;
                const QString& second = b.step ? b.journey : b.address;
                int order = first.compare(second, Qt::CaseInsensitive);
                if (order == 0) {
                    order = first.compare(second, Qt::CaseSensitive);
                }
                if (order == 0 && a.step != b.step) {
                    order = a.step < b.step ? -1 : 1; // the address first
                }
                if (order == 0) {
                    order = a.address.compare(b.address, Qt::CaseInsensitive);
                }
                if (order == 0) {
                    order = a.address.compare(b.address, Qt::CaseSensitive);
                }
                return order;
            };
            // stable_sort keeps rows that compare equal in the report's order, whichever direction
            // is chosen.
            std::stable_sort(shown.begin(), shown.end(),
                             [ascending, &byName](const auto& a, const auto& b) {
                                 const int order = byName(a, b);
                                 return ascending ? order < 0 : order > 0;
                             });
        } else {
            const auto figure = columns[column].figure;
            std::stable_sort(shown.begin(), shown.end(),
                             [figure, ascending](const auto& a, const auto& b) {
                                 const std::optional<double> x = figure(a);
                                 const std::optional<double> y = figure(b);
                                 // This branch ignores ascending, so rows without the figure go
                                 // last in both directions, and two such rows keep their order.
                                 if (!x || !y) {
                                     // a row without the figure comes last
                                     return x.has_value() && !y.has_value();
                                 }
                                 return ascending ? *x < *y : *x > *y;
                             });
        }
    }
    // One row more than there are addresses, for the total; it is filled after the sort, so it
    // always stays last.
    m_table->setRowCount(static_cast<int>(shown.size()) + 1);
    int row = 0;
    for (const AddressRow& figures : shown) {
        fill(m_table, row++, figures, figures.address);
    }
    fill(m_table, row, m_report.totalRow(), u"Total"_s);
    m_busy->setText(
        u"Loads taken while the host was busy above %1 %: %2"_s.arg(LoadStatistics::busyHost)
            .arg(m_statistics.busyLoads()));
    for (int column = 1; column < m_table->columnCount(); ++column) {
        m_table->resizeColumnToContents(column);
    }
    // The address as wide as the widest one, up to the limit.
    int wanted = m_table->horizontalHeader()->sectionSizeHint(0);
    for (const AddressRow& figures : shown) {
        wanted = std::max(wanted, m_table->fontMetrics().horizontalAdvance(figures.address) + 16);
    }
    const int width = std::min(wanted, maxAddressWidth);
    // The column is only ever widened here, so a width the user dragged wider survives each
    // refresh.
    if (m_table->columnWidth(0) < width) {
        m_table->setColumnWidth(0, width);
    }
    // Before the window is shown, the viewport has no final width; showEvent does the fitting
    // then.
    if (isVisible()) {
        fitAddressColumn();
    }
}

void StatisticsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible()) {
        fitAddressColumn();
    }
}

void StatisticsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layout()->activate(); // the table's size for this window's, before it is measured
    fitAddressColumn();
}

// A window too narrow for the whole table still shows why it opened: the address gives up
// width, down to a floor, until the counts of loads that did not end well are in view.
void StatisticsWindow::fitAddressColumn() {
    // With a viewport of 600 and columns 1 to 5 summing to 450, the address gets 150; with a
    // viewport of 500 it would get 50, raised to the floor of 120.
    const int room = m_table->viewport()->width();
    int counts = 0;
    for (int column = 1; column <= cutOffColumn; ++column) {
        counts += m_table->columnWidth(column);
    }
    const int width = std::max(minAddressWidth, room - counts);
    // This step only narrows: a column already narrower than the room is left as it is.
    if (m_table->columnWidth(0) > width) {
        m_table->setColumnWidth(0, width);
    }
}

int StatisticsWindow::widthNeeded() const {
    // The frame on both sides, every column's current size, the layout's left and right margins,
    // and 4 more.
    int width = 2 * m_table->frameWidth();
    for (int column = 0; column < m_table->columnCount(); ++column) {
        width += m_table->horizontalHeader()->sectionSize(column);
    }
    const QMargins margins = layout()->contentsMargins();
    return width + margins.left() + margins.right() + 4;
}

QString StatisticsWindow::asText() const {
    QStringList headings;
    for (const Column& column : columns) {
        headings.append(column.heading);
    }
    QString text = headings.join(u'\t') + u'\n';
    // Reads the cells rather than the report, so the text follows the order shown and includes the
    // total row; a cell without an item gives an empty field.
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

bool StatisticsWindow::saveReport(const QString& path, QString* reason) const {
    return writeWholeFile(path, htmlReport(m_report).toUtf8(), reason);
}

QString StatisticsWindow::reportStartPath() const {
    // A folder that was set but is not a directory now falls back to the home folder.
    const QDir folder = !m_reportFolder.isEmpty() && QFileInfo(m_reportFolder).isDir()
                            ? QDir(m_reportFolder)
                            : QDir::home();
    // The suggested name carries the local time to the second, so each save offers a new file.
    return folder.absoluteFilePath(u"vantrel-report-%1.html"_s.arg(
        QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s)));
}

void StatisticsWindow::chooseReportFile() {
    const QString path = QFileDialog::getSaveFileName(this, u"Save Report"_s, reportStartPath(),
                                                      u"HTML files (*.html)"_s);
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty()) {
        return;
    }
    QString reason;
    if (!saveReport(path, &reason)) {
        QMessageBox::warning(this, windowTitle(),
                             u"The report was not saved to \"%1\": %2."_s.arg(path, reason));
    }
}
