#pragma once

#include <QWidget>

class Clipboard;
class LoadStatistics;
class QLabel;
class QTableWidget;

// "View > Statistics": every address with its loads, outcomes and load times in ms, a total
// row, and the loads taken while the host was busy. It follows the loads as they are
// recorded, sorts by any column, and copies as tab-separated text.
class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    StatisticsWindow(const LoadStatistics& statistics, Clipboard& clipboard,
                     QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QLabel* busyLine() const { return m_busy; }
    // The table as tab-separated text, heading first, in the order shown.
    QString asText() const;
    void copy();

private:
    void refresh();

    const LoadStatistics& m_statistics;
    Clipboard& m_clipboard;
    QTableWidget* m_table = nullptr;
    QLabel* m_busy = nullptr;
};
