#pragma once

#include <QWidget>

#include <optional>

class Clipboard;
class LoadStatistics;
class Report;
class QLabel;
class QTableWidget;

// "View > Statistics": every address with its loads, outcomes, load times in ms and what its
// pages showed (p75 of first and largest contentful paint and of layout shift, failed
// requests), a total row, and the loads taken while the host was busy; "Save Report..."
// writes the HTML report of the run so far. It follows the loads as they are
// recorded, sorts by any column (addresses without regard to case, figures as numbers, the
// total row always last), and copies as tab-separated text in the order shown. Counts of loads
// that did not end well stand out.
class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    StatisticsWindow(const Report& report, Clipboard& clipboard, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QLabel* busyLine() const { return m_busy; }
    // The table as tab-separated text, heading first, in the order shown.
    QString asText() const;
    void copy();
    // Writes the HTML report of the run so far; false with the reason when it cannot.
    bool saveReport(const QString& path, QString* reason = nullptr) const;
    // Sorts the addresses by a column, as a click on its heading does.
    void sortByColumn(int column, Qt::SortOrder order);
    // The width the table's columns need, the window's frame included.
    int widthNeeded() const;
    // Where "Save Report..." starts: the run's results folder where it exists, else home.
    void setReportFolder(const QString& folder) { m_reportFolder = folder; }
    QString reportStartPath() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void fitAddressColumn();
    void headingClicked(int column);
    void chooseReportFile();

    const Report& m_report;
    const LoadStatistics& m_statistics;
    Clipboard& m_clipboard;
    QTableWidget* m_table = nullptr;
    QLabel* m_busy = nullptr;
    std::optional<int> m_sortColumn; // none: the order the addresses were first seen in
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_reportFolder;
};
