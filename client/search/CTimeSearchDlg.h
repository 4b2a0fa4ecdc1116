#pragma once

#include "controls/CSkinDialog.h"
#include "search/TimeBarModel.h"

#include <QElapsedTimer>
#include <QPointer>
#include <cstdint>

class CTimeBarButton;
class QScrollBar;

// The search mode's time search bar: one 24-hour row per camera of the search recorder, four at a
// time, with every recorded quarter hour marked, the cameras chosen for playback filled blue, and
// a time cursor. It starts nothing itself: it reports the cursor's minute to the window
// (WM_TIMEBAR_MINUTE), which shows it in its search time, and hands out the chosen cameras. The
// rules are TimeBarModel's; this widget shows them and forwards the mouse.
//
// A plain child of the main window's time bar area (848 x 146 pixels).
class CTimeSearchDlg : public CSkinDialog {
    Q_OBJECT
public:
    explicit CTimeSearchDlg(QWidget* parent = nullptr);

    // The window that receives WM_TIMEBAR_MINUTE. A new target is told the cursor's minute at
    // once, as the bar tells its window when it is laid out, so the search time starts at the
    // cursor.
    void SetMessageTarget(QObject* window);

    // 4, 8 or 16 rows, one per camera of the search recorder.
    void SetCameraCount(int cameras);
    // Search starts afresh: no camera chosen, the first camera in the top row.
    void ResetChannels();
    void ClearChannelMarks(int camera);
    void MarkMinutes(int camera, int firstMinute, int endMinute, std::uint8_t flag);
    // A day map of 16 x 96 bytes, for the first `cameras` cameras: their marks are replaced.
    void ApplyDayMap(const std::uint8_t* map, int cameras);
    bool HasMarks() const { return m_model.HasMarks(); }

    // Moves the cursor without reporting it (playback progress, the log viewer's "Go to Timeline").
    void SetCursorMinute(int minute);
    int CursorMinute() const { return m_model.CursorMinute(); }
    // Move the cursor to the first or last recorded minute of any camera and report it; nothing
    // on a day without recordings.
    void GoToFirstRecording();
    void GoToLastRecording();

    std::uint32_t GetSelectedChannelMask() const { return m_model.SelectedMask(); }
    int GetSelectedChannelCount() const { return m_model.SelectedCount(); }
    const TimeBarModel& Model() const { return m_model; }

    // Wheel steps closer together than this are dropped, so that a spinning wheel or a touchpad
    // scrolls a row at a time at a pace the eye can follow.
    static constexpr int kScrollPaceMs = 100;

signals:
    // After every change of the chosen cameras and every click or drag on the bar: the window
    // enables its playback controls while any camera is chosen.
    void selectionChanged(bool anySelected);

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OnRowButton(int row);
    void OnAllButton();
    void OnScrollAction(int action);
    void OnWheel(int delta);
    // Reports the cursor's minute when it lies within the day.
    void ReportCursor();
    void ReportMinute(int minute);
    // The buttons, the scroll bar and the description follow the model; then a repaint.
    void Refresh();
    void RefreshButtons();
    QString Description() const;
    void TellSelection();

    TimeBarModel m_model;
    QPointer<QObject> m_target;
    CTimeBarButton* m_rowButtons[TimeBarModel::kVisibleRows] = {};
    CTimeBarButton* m_allButton = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    bool m_initialised = false;
    QPoint m_pressPoint;
    bool m_dragging = false;
    QElapsedTimer m_lastWheelStep;
};
