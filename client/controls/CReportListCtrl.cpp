#include "controls/CReportListCtrl.h"

#include <QHeaderView>

CReportListCtrl::CReportListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(false);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // No column until the headings say so.
    setColumnCount(0);
}

bool CReportListCtrl::SetHeadings(const QString& headings) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype comma = headings.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            break;
        const QString name = headings.mid(start, comma - start);
        start = comma + 1;
        qsizetype semicolon = headings.indexOf(QLatin1Char(';'), start);
        if (semicolon < 0)
            semicolon = headings.size();
        const int width = headings.mid(start, semicolon - start).trimmed().toInt();
        start = semicolon + 1;

        const int column = m_columns;
        setColumnCount(column + 1);
        if (columnCount() != column + 1)
            return false;
        QTreeWidgetItem* head = headerItem();
        head->setText(column, name);
        head->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
        setColumnWidth(column, width);
        m_columns = column + 1;
    }
    return true;
}

int CReportListCtrl::AddItem(const QStringList& texts) {
    auto* item = new QTreeWidgetItem();
    const int columns = ColumnCount();
    for (int c = 0; c < texts.size() && c < columns; ++c)
        item->setText(c, texts[c]);
    addTopLevelItem(item);
    return indexOfTopLevelItem(item);
}

bool CReportListCtrl::DeleteItem(int row) {
    if (row < 0 || row >= topLevelItemCount())
        return false;
    delete takeTopLevelItem(row);
    return true;
}

void CReportListCtrl::DeleteAllItems() {
    clear();
}

QString CReportListCtrl::ItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}
