#pragma once

#include <QStringList>
#include <QTreeWidget>

// A report-style list: columns from a "name,width;name,width" text, one row per AddItem with one
// text per column. Its headers are not buttons, so the rows are never sorted.
class CReportListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CReportListCtrl(QWidget* parent = nullptr);

    // Appends one left-aligned column per "name,width" pair of the headings text, for example
    // "No,50;Camera,70;Date time,150;Description,300" (widths in pixels). Reading stops where no
    // further "," follows, so a text without one adds nothing. True unless a column could not be
    // added.
    bool SetHeadings(const QString& headings);
    int ColumnCount() const { return m_columns; }

    // Adds a row behind the last one; texts beyond the column count are dropped. Returns the
    // row's index.
    int AddItem(const QStringList& texts);
    bool DeleteItem(int row);
    void DeleteAllItems();

    int RowCount() const { return topLevelItemCount(); }
    QString ItemText(int row, int column) const;

private:
    int m_columns = 0;
};
