/*
 * Paints and edits a week of recording hours for one camera at a time. m_codes holds what each
 * cell records and m_selection which cells are marked; both keep all eight rows, while m_daily
 * decides which rows are shown. Mouse and button handlers change the selection, then refresh the
 * button caption, repaint and emit selectionChanged, so that the owner can update its controls.
 * The owner calls Reset first, fills the codes with SetCode, and later changes marked cells
 * through SetKindOfSelected.
 */
#include "setup/CDialogRecordScheDule.h"

#include "SetupTemplates.h"
#include "setup/SetupEncodings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kButtonWidth = 80;
constexpr int kHeaderHeight = 22;
constexpr int kRowHeight = 26;
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday",  "Wednesday",
                                 "Thursday", "Friday", "Saturday", "Everyday"};

// The colours for codes 1, 2, 4 and 64 are repeated as legend colours in
// CDialogRecordSettings::OnInitDialog, so the two places have to change together. Any code not
// listed, 0 included, is drawn almost white.
QColor CodeColour(int code) {
    switch (code) {
    case 1:
        return QColor(64, 128, 255); // continuous
    case 2:
        return QColor(255, 220, 0); // motion
    case 4:
        return QColor(230, 40, 40); // alarm/sensor
    case 64:
        return QColor(255, 140, 0); // motion + sensor
    case 128:
        return QColor(150, 80, 200);
    case 256:
        return QColor(180, 60, 160);
    case 512:
        return QColor(60, 180, 120);
    default:
        return QColor(250, 250, 250);
    }
}
} // namespace

CDialogRecordScheDule::CDialogRecordScheDule(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Recording schedule"));
    m_selectAll = new QPushButton(QStringLiteral("Select All"), this);
    m_selectAll->setObjectName(QString::number(IDC_SCHEDULE_SELECT_ALL));
    connect(m_selectAll, &QPushButton::clicked, this, &CDialogRecordScheDule::ToggleAll);
    for (int d = 0; d < kRows; ++d) {
        auto* b = new QPushButton(QString::fromLatin1(kDayNames[d]), this);
        b->setObjectName(QString::number(IDC_SCHEDULE_ROW_FIRST + d));
        b->setAccessibleName(QStringLiteral("Select %1").arg(QLatin1String(kDayNames[d])));
        connect(b, &QPushButton::clicked, this, [this, d] { ToggleRow(d); });
        m_rowButtons[d] = b;
    }
    Layout();
}

// Sets every code to 0, so SetCode has to follow. update only schedules a paint, so codes set
// before control returns to the event loop are already in the next picture.
void CDialogRecordScheDule::Reset(int cameras) {
    m_cameras = std::clamp(cameras, 0, 16);
    for (CellGrid& g : m_selection)
        g.Resize(kHours, kRows);
    m_codes = {};
    m_camera = 0;
    UpdateSelectAllText();
    update();
    emit selectionChanged();
}

void CDialogRecordScheDule::ShowCamera(int camera) {
    if (camera < 0 || camera >= m_cameras)
        return;
    m_selection[m_camera].Release();
    m_camera = camera;
    UpdateSelectAllText();
    update();
    emit selectionChanged();
}

// Marks in rows that become hidden are not removed. They have no effect meanwhile, because
// SelectedCells and the caption look only at shown rows, and they reappear when the mode is
// switched back.
void CDialogRecordScheDule::SetDaily(bool daily) {
    m_daily = daily;
    Layout();
    UpdateSelectAllText();
    update();
    emit selectionChanged();
}

std::vector<int> CDialogRecordScheDule::ShownRows() const {
    if (m_daily)
        return {kEveryday};
    return {0, 1, 2, 3, 4, 5, 6};
}

int CDialogRecordScheDule::ShownIndexOf(int day) const {
    const std::vector<int> rows = ShownRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == day)
            return static_cast<int>(i);
    return -1;
}

QRect CDialogRecordScheDule::GridRect() const {
    // A widget 682 pixels wide gives (682 - 80 - 2) / 24 = 25 pixels per hour. The minimum of 1
    // keeps the cell width positive in a very narrow widget.
    const int cellWidth = std::max(1, (width() - kButtonWidth - 2) / kHours);
    return QRect(kButtonWidth, kHeaderHeight, cellWidth * kHours,
                 kRowHeight * static_cast<int>(ShownRows().size()));
}

// The day has to be one of the shown rows: for a hidden one ShownIndexOf gives -1 and the
// rectangle lands above the grid. With 25-pixel cells in weekly mode, hour 5 on day 3 starts at x
// = 80 + 125 = 205 and y = 22 + 78 = 100.
QRect CDialogRecordScheDule::CellRect(int hour, int day) const {
    const QRect g = GridRect();
    const int cellWidth = g.width() / kHours;
    return QRect(g.left() + hour * cellWidth, g.top() + ShownIndexOf(day) * kRowHeight, cellWidth,
                 kRowHeight);
}

QPoint CDialogRecordScheDule::CellAt(QPoint p) const {
    const QRect g = GridRect();
    const std::vector<int> rows = ShownRows();
    const int x = CellGrid::CellOf(p.x() - g.left(), g.width() / kHours, kHours);
    const int y = CellGrid::CellOf(p.y() - g.top(), kRowHeight, static_cast<int>(rows.size()));
    if (x < 0 || y < 0)
        return QPoint(-1, -1);
    // The grid row is translated to a day: in daily mode row 0 is day 7, so codes and selection
    // are indexed alike in both modes.
    return QPoint(x, rows[y]);
}

void CDialogRecordScheDule::Layout() {
    m_selectAll->setGeometry(0, 0, kButtonWidth - 2, kHeaderHeight - 2);
    for (int d = 0; d < kRows; ++d) {
        const int shown = ShownIndexOf(d);
        m_rowButtons[d]->setVisible(shown >= 0);
        if (shown >= 0)
            m_rowButtons[d]->setGeometry(0, kHeaderHeight + shown * kRowHeight, kButtonWidth - 2,
                                         kRowHeight - 1);
    }
}

void CDialogRecordScheDule::resizeEvent(QResizeEvent*) {
    Layout();
}

std::vector<std::pair<int, int>> CDialogRecordScheDule::SelectedCells() const {
    std::vector<std::pair<int, int>> cells;
    if (m_camera >= m_cameras)
        return cells;
    // Visiting rows and then hours in rising order makes the first entry the earliest marked cell,
    // whose properties CDialogRecordSettings displays.
    for (int day : ShownRows())
        for (int h = 0; h < kHours; ++h)
            if (m_selection[m_camera].Selected(h, day))
                cells.emplace_back(day, h);
    return cells;
}

void CDialogRecordScheDule::SetKindOfSelected(int kind, bool on) {
    for (const auto& [day, hour] : SelectedCells()) {
        bool kinds[3] = {false, false, false}; // continuous, alarm, motion
        // The code is split into its three kinds, one is replaced and the code is built again, so
        // the other two kinds survive. A code that CellKinds rejects is left untouched.
        if (!SetupEncodings::CellKinds(m_codes[m_camera][day][hour], kinds[0], kinds[1], kinds[2]))
            continue;
        kinds[kind] = on;
        m_codes[m_camera][day][hour] = SetupEncodings::CellCode(kinds[0], kinds[1], kinds[2]);
    }
    update();
    emit selectionChanged();
}

void CDialogRecordScheDule::ToggleRow(int day) {
    if (m_camera >= m_cameras)
        return;
    CellGrid& g = m_selection[m_camera];
    // Only a completely marked row is cleared. With 23 of 24 hours marked, the first click marks
    // the last one and the second click clears the row.
    bool all = true;
    for (int h = 0; h < kHours; ++h)
        all = all && g.Selected(h, day);
    for (int h = 0; h < kHours; ++h)
        g.SetSelected(h, day, !all);
    UpdateSelectAllText();
    update();
    emit selectionChanged();
}

void CDialogRecordScheDule::ToggleAll() {
    if (m_camera >= m_cameras)
        return;
    // The caption itself is the state that decides the direction, so this literal has to equal the
    // one in UpdateSelectAllText, and each change of selection has to refresh the caption.
    const bool select = m_selectAll->text() == QStringLiteral("Select All");
    for (int day : ShownRows())
        for (int h = 0; h < kHours; ++h)
            m_selection[m_camera].SetSelected(h, day, select);
    UpdateSelectAllText();
    update();
    emit selectionChanged();
}

void CDialogRecordScheDule::UpdateSelectAllText() {
    // Without a camera this starts false, so the caption reads "Select All" and the loops leave
    // the selection unread.
    bool all = m_camera < m_cameras;
    for (int day : ShownRows())
        for (int h = 0; h < kHours && all; ++h)
            all = m_selection[m_camera].Selected(h, day);
    m_selectAll->setText(all ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
}

void CDialogRecordScheDule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect g = GridRect();
    const int cellWidth = g.width() / kHours;
    p.setPen(Qt::black);
    for (int h = 0; h < kHours; ++h)
        p.drawText(QRect(g.left() + h * cellWidth, 0, cellWidth, kHeaderHeight), Qt::AlignCenter,
                   QString::number(h));
    if (m_camera >= m_cameras)
        return;
    for (int day : ShownRows())
        for (int h = 0; h < kHours; ++h) {
            const QRect cell = CellRect(h, day);
            p.fillRect(cell, CodeColour(m_codes[m_camera][day][h]));
            if (m_selection[m_camera].Selected(h, day)) {
                // The hatching is inset and partly transparent, so the colour of the recording
                // kind can still be seen in a marked cell.
                p.fillRect(cell.adjusted(2, 2, -2, -2), QBrush(QColor(0, 0, 0, 110), Qt::BDiagPattern));
                p.setPen(QPen(Qt::black, 2));
                p.drawRect(cell.adjusted(1, 1, -1, -1));
            }
            p.setPen(QPen(QColor(128, 128, 128), 1));
            p.drawRect(cell);
        }
}

void CDialogRecordScheDule::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || m_camera >= m_cameras)
        return;
    const QPoint cell = CellAt(e->position().toPoint());
    // Testing x alone is enough, since CellAt sets both coordinates to -1 outside the grid.
    if (cell.x() < 0 || !m_selection[m_camera].Press(cell.x(), cell.y()))
        return;
    UpdateSelectAllText();
    update();
    emit selectionChanged();
}

void CDialogRecordScheDule::mouseMoveEvent(QMouseEvent* e) {
    if (m_camera >= m_cameras || !m_selection[m_camera].Dragging())
        return;
    // While the button is held, Qt keeps sending moves to this widget even from beyond its border.
    // Leaving the grid ends the drag, and coming back needs a new press.
    if (!GridRect().contains(e->position().toPoint())) {
        m_selection[m_camera].Release();
        return;
    }
    const QPoint cell = CellAt(e->position().toPoint());
    if (cell.x() >= 0 && m_selection[m_camera].DragTo(cell.x(), cell.y())) {
        UpdateSelectAllText();
        update();
        emit selectionChanged();
    }
}

void CDialogRecordScheDule::mouseReleaseEvent(QMouseEvent*) {
    if (m_camera < m_cameras)
        m_selection[m_camera].Release();
}

void CDialogRecordScheDule::leaveEvent(QEvent*) {
    if (m_camera < m_cameras)
        m_selection[m_camera].Release();
}
