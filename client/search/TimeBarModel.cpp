#include "search/TimeBarModel.h"

#include <algorithm>

TimeBarModel::TimeBarModel() = default;

QRect TimeBarModel::CellRect(int row, int column) {
    return QRect(kBarLeft + kColumnWidth * column, kBarTop + kRowHeight * row, kColumnWidth, kRowHeight);
}

void TimeBarModel::SetCameraCount(int cameras) {
    m_cameraCount = std::clamp(cameras, 0, kCameras);
    // A camera the recorder lacks would otherwise keep a previous recorder's marks, which the
    // first and last recording would still find, and count in the playback mask.
    for (int c = m_cameraCount; c < kCameras; ++c) {
        m_minutes[c].fill(0);
        m_selected[c] = false;
    }
    m_allSelected = m_allSelected && m_cameraCount > 0 && SelectedCount() == m_cameraCount;
    if (m_firstRow > LastFirstRow()) {
        m_firstRow = LastFirstRow();
        m_scrollPosition = m_firstRow * kScrollStep;
    }
}

void TimeBarModel::ClearChannelMarks(int camera) {
    if (camera >= 0 && camera < kCameras)
        m_minutes[camera].fill(0);
}

void TimeBarModel::MarkMinutes(int camera, int firstMinute, int endMinute, std::uint8_t flag) {
    if (!IsCamera(camera) || firstMinute < 0 || firstMinute >= kMinutesPerDay || endMinute < 0 ||
        endMinute > kMinutesPerDay || firstMinute >= endMinute)
        return;
    std::fill(m_minutes[camera].begin() + firstMinute, m_minutes[camera].begin() + endMinute, flag);
}

void TimeBarModel::ApplyDayMap(const std::uint8_t* map, int cameras) {
    if (!map)
        return;
    for (int c = 0; c < std::min(cameras, kCameras); ++c) {
        ClearChannelMarks(c);
        for (int q = 0; q < kColumns; ++q)
            if (map[c * kColumns + q] == 1)
                MarkMinutes(c, q * kMinutesPerColumn, (q + 1) * kMinutesPerColumn, 1);
    }
}

std::uint8_t TimeBarModel::Flag(int camera, int minute) const {
    if (camera < 0 || camera >= kCameras || minute < 0 || minute >= kMinutesPerDay)
        return 0;
    return m_minutes[camera][minute];
}

bool TimeBarModel::IsQuarterMarked(int camera, int quarter) const {
    if (camera < 0 || camera >= kCameras || quarter < 0 || quarter >= kColumns)
        return false;
    const auto first = m_minutes[camera].begin() + quarter * kMinutesPerColumn;
    return std::any_of(first, first + kMinutesPerColumn, [](std::uint8_t f) { return f != 0; });
}

bool TimeBarModel::HasMarks() const {
    return FirstRecordedMinute().has_value();
}

std::vector<std::pair<int, int>> TimeBarModel::MarkedRanges(int camera) const {
    std::vector<std::pair<int, int>> ranges;
    if (camera < 0 || camera >= kCameras)
        return ranges;
    for (int m = 0; m < kMinutesPerDay;) {
        if (!m_minutes[camera][m]) {
            ++m;
            continue;
        }
        const int first = m;
        while (m < kMinutesPerDay && m_minutes[camera][m])
            ++m;
        ranges.emplace_back(first, m);
    }
    return ranges;
}

std::optional<int> TimeBarModel::FirstRecordedMinute() const {
    for (int m = 0; m < kMinutesPerDay; ++m)
        for (int c = 0; c < kCameras; ++c)
            if (m_minutes[c][m])
                return m;
    return std::nullopt;
}

std::optional<int> TimeBarModel::LastRecordedMinute() const {
    for (int m = kMinutesPerDay - 1; m >= 0; --m)
        for (int c = 0; c < kCameras; ++c)
            if (m_minutes[c][m])
                return m;
    return std::nullopt;
}

bool TimeBarModel::SetCursorMinute(int minute) {
    if (minute == m_cursorMinute)
        return false;
    m_cursorMinute = minute;
    m_cursorLeft = CursorLeftForMinute(minute);
    return true;
}

std::optional<int> TimeBarModel::ReportCursor() {
    const int centre = (m_cursorLeft + m_cursorLeft + kCursorWidth) / 2;
    const int minute = MinuteForCentre(centre);
    if (!IsReportable(minute))
        return std::nullopt;
    m_cursorMinute = minute;
    return minute;
}

void TimeBarModel::ToggleRow(int row) {
    if (row < 0 || row >= kVisibleRows)
        return;
    const int camera = CameraInRow(row);
    if (camera < 0)
        return;
    m_selected[camera] = !m_selected[camera];
    if (m_selected[camera])
        m_allSelected = SelectedCount() == m_cameraCount;
    else
        m_allSelected = false;
}

void TimeBarModel::ToggleAll() {
    m_allSelected = !m_allSelected;
    for (int c = 0; c < m_cameraCount; ++c)
        m_selected[c] = m_allSelected;
}

bool TimeBarModel::IsSelected(int camera) const {
    return camera >= 0 && camera < kCameras && m_selected[camera];
}

std::uint32_t TimeBarModel::SelectedMask() const {
    std::uint32_t mask = 0;
    for (int c = 0; c < kCameras; ++c)
        if (m_selected[c])
            mask |= 1u << c;
    return mask;
}

int TimeBarModel::SelectedCount() const {
    return static_cast<int>(std::count(m_selected.begin(), m_selected.end(), true));
}

int TimeBarModel::LastFirstRow() const {
    return std::max(0, m_cameraCount - kVisibleRows);
}

int TimeBarModel::CameraInRow(int row) const {
    const int camera = m_firstRow + row;
    return row >= 0 && row < kVisibleRows && camera < m_cameraCount ? camera : -1;
}

void TimeBarModel::ScrollRows(Scroll code, int thumbPosition) {
    const int last = LastFirstRow();
    // At either end the row stops at the first or last camera, and the position goes to the end
    // of its range even where the row could not move (a 4-camera recorder).
    switch (code) {
    case Scroll::LineUp:
        if (m_firstRow > 0) {
            --m_firstRow;
            m_scrollPosition -= kScrollStep;
        } else {
            m_firstRow = m_scrollPosition = 0;
        }
        break;
    case Scroll::LineDown:
        if (m_firstRow < last) {
            ++m_firstRow;
            m_scrollPosition += kScrollStep;
        } else {
            m_firstRow = last;
            m_scrollPosition = kScrollRange;
        }
        break;
    case Scroll::PageUp:
        if (m_firstRow > 1) {
            m_firstRow -= 2;
            m_scrollPosition -= 2 * kScrollStep;
        } else {
            m_firstRow = m_scrollPosition = 0;
        }
        break;
    case Scroll::PageDown:
        if (m_firstRow < last - 1) {
            m_firstRow += 2;
            m_scrollPosition += 2 * kScrollStep;
        } else {
            m_firstRow = last;
            m_scrollPosition = kScrollRange;
        }
        break;
    case Scroll::Thumb:
        m_scrollPosition = std::clamp(thumbPosition, 0, kScrollRange);
        m_firstRow = std::min(m_scrollPosition / kScrollStep, last);
        break;
    }
}

void TimeBarModel::ResetChannels() {
    m_selected.fill(false);
    m_allSelected = false;
    m_firstRow = 0;
    m_scrollPosition = 0;
}
