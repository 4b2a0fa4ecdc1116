#include "search/CTimeSearchDlg.h"

#include "ClientArtwork.h"
#include "SearchTemplates.h"
#include "app/MessageIds.h"
#include "app/MessagePosting.h"
#include "controls/COffscreenDC.h"
#include "search/CTimeBarButton.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

namespace {

using Model = TimeBarModel;

const QColor kFill(83, 88, 94);
const QColor kSelectedRow(135, 206, 235);
const QColor kMark(200, 20, 220);
const QColor kCursor(255, 70, 0);
const QColor kGrid(192, 192, 192);

// The buttons' places, in pixels: "All" above the first row, each row button level with its row.
constexpr QPoint kAllButtonAt(2, 0);
constexpr int kRowButtonLeft = 2;

// The cursor may be dragged with its left edge from just left of the bar to the bar's last pixel.
constexpr int kDragLeftMin = 98;

// Qt's scroll bar keeps its thumb within maximum = range - page; the model's positions run to the
// full range, so the bar shows the last position for the top ones.
constexpr int kScrollMaximum = Model::kScrollRange - Model::kScrollStep;

QString Clock(int minute) {
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// A scroll bar that repeats a held arrow or page step every 100 ms instead of Qt's 50, the pace
// at which each step of the rows can be seen.
class RowScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        QScrollBar::mousePressEvent(e);
        if (repeatAction() != SliderNoAction)
            setRepeatAction(repeatAction(), 500, CTimeSearchDlg::kScrollPaceMs);
    }
};

} // namespace

CTimeSearchDlg::CTimeSearchDlg(QWidget* parent) : CSkinDialog(kTimeSearchTemplate, parent) {
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("TimeSearchBar"));
    setAccessibleName(QStringLiteral("Time Search Bar"));
    setFocusPolicy(Qt::ClickFocus);
    Create();
}

QWidget* CTimeSearchDlg::CreateControl(const ControlTemplate& control, QWidget* parent) {
    if (control.id >= IDC_TIMEBAR_ROW1 && control.id <= IDC_TIMEBAR_ALL) {
        auto* button = new CTimeBarButton(parent);
        button->setText(QString::fromUtf8(control.text));
        // Reached with Tab and pressed with Space, so cameras can be chosen without a mouse; a
        // click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    }
    return CSkinDialog::CreateControl(control, parent);
}

bool CTimeSearchDlg::OnInitDialog() {
    m_allButton = qobject_cast<CTimeBarButton*>(Control(IDC_TIMEBAR_ALL));
    if (!m_allButton)
        return false;
    m_allButton->setGeometry(QRect(kAllButtonAt, m_allButton->sizeHint()));
    connect(m_allButton, &QAbstractButton::clicked, this, [this] { OnAllButton(); });
    for (int r = 0; r < Model::kVisibleRows; ++r) {
        auto* button = qobject_cast<CTimeBarButton*>(Control(IDC_TIMEBAR_ROW1 + r));
        if (!button)
            return false;
        button->setCheckable(true);
        button->setGeometry(
            QRect(QPoint(kRowButtonLeft, Model::kBarTop + Model::kRowHeight * r), button->sizeHint()));
        connect(button, &QAbstractButton::clicked, this, [this, r] { OnRowButton(r); });
        m_rowButtons[r] = button;
    }

    // The dialog's own vertical scroll bar, along its right edge.
    m_scrollBar = new RowScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("CameraRows"));
    m_scrollBar->setAccessibleName(QStringLiteral("Camera Rows"));
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollBar);
    m_scrollBar->setGeometry(width() - extent, 0, extent, height());
    m_scrollBar->setRange(0, kScrollMaximum);
    m_scrollBar->setPageStep(Model::kScrollStep);
    m_scrollBar->setSingleStep(Model::kScrollStep);
    m_scrollBar->installEventFilter(this);
    connect(m_scrollBar, &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScrollAction(action); });

    m_initialised = true;
    Refresh();
    return true;
}

void CTimeSearchDlg::SetMessageTarget(QObject* window) {
    m_target = window;
    ReportCursor();
}

void CTimeSearchDlg::SetCameraCount(int cameras) {
    m_model.SetCameraCount(cameras);
    Refresh();
}

void CTimeSearchDlg::ResetChannels() {
    m_model.ResetChannels();
    Refresh();
}

void CTimeSearchDlg::ClearChannelMarks(int camera) {
    m_model.ClearChannelMarks(camera);
    Refresh();
}

void CTimeSearchDlg::MarkMinutes(int camera, int firstMinute, int endMinute, std::uint8_t flag) {
    m_model.MarkMinutes(camera, firstMinute, endMinute, flag);
    Refresh();
}

void CTimeSearchDlg::ApplyDayMap(const std::uint8_t* map, int cameras) {
    m_model.ApplyDayMap(map, cameras);
    Refresh();
}

void CTimeSearchDlg::SetCursorMinute(int minute) {
    if (m_model.SetCursorMinute(minute))
        Refresh();
}

void CTimeSearchDlg::GoToFirstRecording() {
    if (const auto minute = m_model.FirstRecordedMinute()) {
        SetCursorMinute(*minute);
        ReportMinute(*minute);
    }
}

void CTimeSearchDlg::GoToLastRecording() {
    if (const auto minute = m_model.LastRecordedMinute()) {
        SetCursorMinute(*minute);
        ReportMinute(*minute);
    }
}

void CTimeSearchDlg::ReportCursor() {
    if (const auto minute = m_model.ReportCursor())
        ReportMinute(*minute);
}

void CTimeSearchDlg::ReportMinute(int minute) {
    PostToWindow(m_target, WM_TIMEBAR_MINUTE, static_cast<std::uintptr_t>(minute));
}

void CTimeSearchDlg::TellSelection() {
    emit selectionChanged(m_model.SelectedCount() > 0);
}

void CTimeSearchDlg::OnRowButton(int row) {
    m_model.ToggleRow(row);
    Refresh();
    TellSelection();
}

void CTimeSearchDlg::OnAllButton() {
    m_model.ToggleAll();
    Refresh();
    TellSelection();
}

void CTimeSearchDlg::OnScrollAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        m_model.ScrollRows(Model::Scroll::LineUp);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        m_model.ScrollRows(Model::Scroll::LineDown);
        break;
    case QAbstractSlider::SliderPageStepSub:
        m_model.ScrollRows(Model::Scroll::PageUp);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        m_model.ScrollRows(Model::Scroll::PageDown);
        break;
    case QAbstractSlider::SliderMove:
        m_model.ScrollRows(Model::Scroll::Thumb, m_scrollBar->sliderPosition());
        break;
    default:
        // Home and End of the bar's menu move nothing here.
        m_scrollBar->setSliderPosition(std::min(m_model.ScrollPosition(), kScrollMaximum));
        return;
    }
    setFocus(Qt::OtherFocusReason);
    // Inside this signal the slider takes the position set here rather than its own step.
    m_scrollBar->setSliderPosition(std::min(m_model.ScrollPosition(), kScrollMaximum));
    Refresh();
}

void CTimeSearchDlg::OnWheel(int delta) {
    // Each step used to hold the window for 100 ms; dropping the steps that come sooner paces the
    // rows the same way without ever stopping the user-interface thread.
    if (m_lastWheelStep.isValid() && m_lastWheelStep.elapsed() < kScrollPaceMs)
        return;
    m_lastWheelStep.start();
    m_model.ScrollRows(delta >= 0 ? Model::Scroll::LineUp : Model::Scroll::LineDown);
    setFocus(Qt::OtherFocusReason);
    Refresh();
}

void CTimeSearchDlg::wheelEvent(QWheelEvent* e) {
    OnWheel(e->angleDelta().y());
    e->accept();
}

bool CTimeSearchDlg::eventFilter(QObject* watched, QEvent* e) {
    // The wheel over the scroll bar scrolls the rows as it does over the bar, at the same pace.
    if (watched == m_scrollBar && e->type() == QEvent::Wheel) {
        OnWheel(static_cast<QWheelEvent*>(e)->angleDelta().y());
        e->accept();
        return true;
    }
    return CSkinDialog::eventFilter(watched, e);
}

void CTimeSearchDlg::mousePressEvent(QMouseEvent* e) {
    CSkinDialog::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    m_pressPoint = e->position().toPoint();
    if (m_model.CursorRect().contains(m_pressPoint))
        m_dragging = true;
    // The bar takes the focus when it is clicked or scrolled, never when it merely repaints: the
    // cursor repaints it all through playback, and would take the focus from the search time.
    setFocus(Qt::MouseFocusReason);
}

void CTimeSearchDlg::mouseMoveEvent(QMouseEvent* e) {
    CSkinDialog::mouseMoveEvent(e);
    const int x = e->position().toPoint().x();
    // While dragged, the cursor's left edge follows the pointer.
    if (m_dragging && x >= kDragLeftMin && x < Model::kBarRight) {
        m_model.MoveCursorTo(x);
        update();
    }
}

void CTimeSearchDlg::mouseReleaseEvent(QMouseEvent* e) {
    CSkinDialog::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    const bool wasDragging = m_dragging;
    m_dragging = false;
    // A press and release on the same button is the button's own click.
    for (const QWidget* button :
         {static_cast<QWidget*>(m_allButton), static_cast<QWidget*>(m_rowButtons[0]),
          static_cast<QWidget*>(m_rowButtons[1]), static_cast<QWidget*>(m_rowButtons[2]),
          static_cast<QWidget*>(m_rowButtons[3])})
        if (button->geometry().contains(p) && button->geometry().contains(m_pressPoint))
            return;
    const QRect bar = Model::BarRect();
    bool acted = false;
    if (bar.contains(p) && bar.contains(m_pressPoint)) {
        // A click on the bar puts the cursor's centre under the pointer.
        m_model.MoveCursorTo(p.x() - Model::kCursorWidth / 2);
        acted = true;
    } else if (wasDragging) {
        acted = true;
    }
    if (!acted)
        return;
    // A drag that ends with a click on the bar is one move of the cursor, reported once.
    ReportCursor();
    Refresh();
    TellSelection();
}

void CTimeSearchDlg::Refresh() {
    RefreshButtons();
    const QString description = Description();
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
    update();
}

void CTimeSearchDlg::RefreshButtons() {
    if (!m_initialised)
        return;
    for (int r = 0; r < Model::kVisibleRows; ++r) {
        CTimeBarButton* button = m_rowButtons[r];
        const int camera = m_model.CameraInRow(r);
        button->setVisible(camera >= 0);
        if (camera < 0)
            continue;
        button->setText(QStringLiteral("Camera %1").arg(camera + 1));
        button->setChecked(m_model.IsSelected(camera));
        button->SetBitmap(m_model.IsSelected(camera) ? IDB_CAMERA_BUTTON_PRESSED
                                                     : IDB_CAMERA_BUTTON_RELEASED);
    }
    const bool all = m_model.AllSelected();
    m_allButton->setText(all ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
    m_allButton->SetBitmap(all ? IDB_CAMERA_BUTTON_PRESSED : IDB_CAMERA_BUTTON_RELEASED);
    const QSignalBlocker quiet(m_scrollBar);
    m_scrollBar->setValue(std::min(m_model.ScrollPosition(), kScrollMaximum));
}

QString CTimeSearchDlg::Description() const {
    QStringList parts;
    parts << QStringLiteral("Cursor at %1").arg(Clock(std::clamp(m_model.CursorMinute(), 0, 1440)));
    for (int r = 0; r < Model::kVisibleRows; ++r) {
        const int camera = m_model.CameraInRow(r);
        if (camera < 0)
            continue;
        QStringList ranges;
        for (const auto& [first, end] : m_model.MarkedRanges(camera))
            ranges << QStringLiteral("%1 to %2").arg(Clock(first), Clock(end));
        parts << QStringLiteral("Camera %1%2: %3")
                     .arg(camera + 1)
                     .arg(m_model.IsSelected(camera) ? QStringLiteral(", chosen") : QString())
                     .arg(ranges.isEmpty() ? QStringLiteral("no recordings")
                                           : ranges.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral(". ")) + QLatin1Char('.');
}

void CTimeSearchDlg::paintEvent(QPaintEvent* e) {
    QPainter target(this);
    COffscreenDC dc(target, e->rect());
    QPainter& p = dc.Painter();
    p.fillRect(e->rect(), kFill);

    // Every three hours a time above the bar, black on white as plain text comes out.
    p.setFont(font());
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    for (int k = 0; k <= 8; ++k) {
        const int x = Model::kBarLeft + 84 * k;
        const QString label = Clock(180 * k);
        const QRect box = p.fontMetrics().boundingRect(label);
        p.drawText(QRect(x - box.width() / 2 - 1, 3, box.width() + 2, p.fontMetrics().height()),
                   Qt::AlignHCenter | Qt::AlignTop, label);
    }
    p.setBackgroundMode(Qt::TransparentMode);

    // The bar: a black frame, white inside.
    const QRect bar = Model::BarRect();
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(bar.adjusted(0, 0, -1, -1));

    const int cameras = m_model.CameraCount();
    for (int r = 0; r < Model::kVisibleRows; ++r) {
        const int camera = m_model.CameraInRow(r);
        if (camera < 0)
            break;
        const int top = Model::kBarTop + Model::kRowHeight * r;
        // Chosen rows, inside the frame and clear of the row lines.
        if (m_model.IsSelected(camera)) {
            const int fillTop = r == 0 ? top + 1 : top;
            const int fillBottom = r == cameras - 1 ? top + Model::kRowHeight - 1 : top + Model::kRowHeight;
            p.fillRect(
                QRect(QPoint(Model::kBarLeft + 1, fillTop), QPoint(Model::kBarRight - 2, fillBottom - 1)),
                kSelectedRow);
        }
        // One short stroke per recorded minute, two minutes to a pixel, in its quarter hour.
        p.setPen(QPen(kMark, 1));
        for (int q = 0; q < Model::kColumns; ++q) {
            if (!m_model.IsQuarterMarked(camera, q))
                continue;
            for (int m = q * Model::kMinutesPerColumn; m < (q + 1) * Model::kMinutesPerColumn; ++m) {
                if (!m_model.Flag(camera, m))
                    continue;
                const int x =
                    Model::kBarLeft + Model::kColumnWidth * q + (m - q * Model::kMinutesPerColumn) / 2;
                p.drawLine(x, top + 5, x, top + 14);
            }
        }
    }

    // The cursor: a line down through the bar under a knob above it.
    const QRect cursor = m_model.CursorRect();
    p.setPen(QPen(kCursor, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(kCursor);
    const int centre = cursor.left() + Model::kCursorWidth / 2;
    p.drawLine(centre, cursor.top() + 8, centre, Model::kBarBottom - 3);
    if (cursor.left() > 96 && cursor.left() < Model::kBarRight)
        p.drawEllipse(cursor.adjusted(0, 0, -1, -1));

    // The grid over everything: grey row and quarter-hour lines, black lines every three hours.
    p.setPen(QPen(kGrid, 1));
    for (int y = Model::kBarTop + Model::kRowHeight; y < Model::kBarBottom; y += Model::kRowHeight)
        p.drawLine(Model::kBarLeft, y, Model::kBarRight - 1, y);
    for (int x = Model::kBarLeft + Model::kColumnWidth; x < Model::kBarRight; x += Model::kColumnWidth)
        p.drawLine(x, Model::kBarTop, x, Model::kBarBottom - 1);
    p.setPen(QPen(Qt::black, 1));
    for (int x = Model::kBarLeft; x <= Model::kBarRight; x += 12 * Model::kColumnWidth)
        p.drawLine(x, Model::kBarTop, x, Model::kBarBottom - 1);
    dc.Flush();
}
