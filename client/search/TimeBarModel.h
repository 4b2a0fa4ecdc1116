#pragma once

#include <QRect>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What the time search bar shows and decides, without widgets: one row of 1440 minute flags per
// camera, the cameras chosen for playback, which four cameras the visible rows show, and the time
// cursor. The bar's pixels are part of the rules (a minute is where the cursor stands), so the
// geometry lives here too. Everything runs on the user-interface thread.
class TimeBarModel {
public:
    static constexpr int kCameras = 16;
    static constexpr int kMinutesPerDay = 1440;
    static constexpr int kMinutesPerColumn = 15;
    static constexpr int kColumns = kMinutesPerDay / kMinutesPerColumn; // 96 quarter hours
    static constexpr int kVisibleRows = 4;

    // The bar in client pixels: four rows of 20 pixels, one 7-pixel column per quarter hour.
    static constexpr int kBarLeft = 100;
    static constexpr int kBarTop = 20;
    static constexpr int kBarRight = 772; // one past the last pixel, as the bottom
    static constexpr int kBarBottom = 100;
    static constexpr int kRowHeight = 20;
    static constexpr int kColumnWidth = 7;
    static QRect BarRect() { return QRect(kBarLeft, kBarTop, kBarRight - kBarLeft, kBarBottom - kBarTop); }
    // The cell of visible row r (0-3) and quarter hour k (0-95).
    static QRect CellRect(int row, int column);

    // The cursor: a 6-pixel wide marker whose centre is the minute.
    static constexpr int kCursorWidth = 6;
    static constexpr int kCursorTop = 12;
    static constexpr int kCursorBottom = 28;
    // Where the cursor's left edge stands for a minute, and the minute under a cursor centre (the
    // division truncates, so a centre names the minute at or before it).
    static int CursorLeftForMinute(int minute) { return minute * 7 / 15 + 97; }
    static int MinuteForCentre(int centre) { return (centre - kBarLeft) * 15 / 7; }
    // Minutes 0-1440 are reported; 1440 is the end of the day, which the window shows as nothing.
    static bool IsReportable(int minute) { return minute >= 0 && minute <= kMinutesPerDay; }

    // Scroll positions: 100 per row over a range of 1600, whatever the camera count.
    static constexpr int kScrollStep = 100;
    static constexpr int kScrollRange = 1600;
    enum class Scroll { LineUp, LineDown, PageUp, PageDown, Thumb };

    TimeBarModel();

    // 0 to 16; 16 until the window knows the recorder. Cameras the recorder does not have lose
    // their marks and their selection, and the rows stay within the new count.
    void SetCameraCount(int cameras);
    int CameraCount() const { return m_cameraCount; }

    // The minute map. MarkMinutes sets [firstMinute, endMinute) of a camera the recorder has, and
    // does nothing for a camera, minute or range out of bounds.
    void ClearChannelMarks(int camera);
    void MarkMinutes(int camera, int firstMinute, int endMinute, std::uint8_t flag);
    // A day map (16 cameras x 96 quarter hours, 1 = recorded) for the first `cameras` cameras:
    // each is cleared and then marked a quarter hour at a time.
    void ApplyDayMap(const std::uint8_t* map, int cameras);
    std::uint8_t Flag(int camera, int minute) const;
    bool IsQuarterMarked(int camera, int quarter) const;
    bool HasMarks() const;
    // A camera's recorded minutes as [first, end) runs, earliest first.
    std::vector<std::pair<int, int>> MarkedRanges(int camera) const;
    // The earliest and latest minute marked on any camera.
    std::optional<int> FirstRecordedMinute() const;
    std::optional<int> LastRecordedMinute() const;

    // The cursor. SetCursorMinute moves the cursor to a minute (false when it is there already);
    // MoveCursorTo places its left edge where the pointer put it, and ReportCursor then turns the
    // cursor's centre into the minute to report, which becomes the cursor minute, or nothing when
    // it lies past the end of the day.
    bool SetCursorMinute(int minute);
    void MoveCursorTo(int left) { m_cursorLeft = left; }
    std::optional<int> ReportCursor();
    int CursorMinute() const { return m_cursorMinute; }
    int CursorLeft() const { return m_cursorLeft; }
    QRect CursorRect() const {
        return QRect(m_cursorLeft, kCursorTop, kCursorWidth, kCursorBottom - kCursorTop);
    }

    // Cameras chosen for playback. ToggleRow toggles the camera of a visible row; selecting the
    // last unselected camera turns "all" on, unselecting any turns it off. ToggleAll sets every
    // camera of the recorder to the new state of "all".
    void ToggleRow(int row);
    void ToggleAll();
    bool IsSelected(int camera) const;
    bool AllSelected() const { return m_allSelected; }
    std::uint32_t SelectedMask() const;
    int SelectedCount() const;

    // The rows: the camera in the top row, and the scroll position that goes with it.
    int FirstVisibleRow() const { return m_firstRow; }
    int ScrollPosition() const { return m_scrollPosition; }
    // The lowest top row: max(0, cameras - 4).
    int LastFirstRow() const;
    // The camera a visible row shows, or -1 below the recorder's last camera.
    int CameraInRow(int row) const;
    // A scroll request; the thumb position is read for Thumb only.
    void ScrollRows(Scroll code, int thumbPosition = 0);

    // Search starts afresh: no camera chosen, "all" off, the first camera in the top row.
    void ResetChannels();

private:
    bool IsCamera(int camera) const { return camera >= 0 && camera < m_cameraCount; }

    std::array<std::array<std::uint8_t, kMinutesPerDay>, kCameras> m_minutes{};
    std::array<bool, kCameras> m_selected{};
    int m_cameraCount = kCameras;
    bool m_allSelected = false;
    int m_firstRow = 0;
    int m_scrollPosition = 0;
    int m_cursorLeft = CursorLeftForMinute(0);
    int m_cursorMinute = 0;
};
