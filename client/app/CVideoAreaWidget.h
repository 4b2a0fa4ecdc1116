#pragma once

#include "app/DivisionModel.h"
#include "app/MessageMap.h"

#include <QImage>
#include <QWidget>
#include <functional>

// The live video area of the main window. It takes the division messages a display thread takes
// (count changes, zoom, clicks, clearing, redraw) and paints the divisions that have no picture
// with the no-video picture, outlining the selected one.
class CVideoAreaWidget : public QWidget {
    Q_OBJECT
public:
    CVideoAreaWidget(SharedState& state, ITreeMarker& marker, QWidget* parent = nullptr);

    // The area's rectangles in the coordinates the division tables use (screen coordinates).
    void SetAreas(const WinRect& liveArea, const WinRect& searchArea);
    WinRect LiveArea() const { return m_liveArea; }

    // Mouse presses reach the main window's division commands through this.
    using MouseHandler = std::function<void(HitKind kind, QPoint globalPos)>;
    void SetMouseHandler(MouseHandler handler) { m_mouse = std::move(handler); }

signals:
    // One live division, alone in a Live layout: the PTZ controls may show.
    void ptzControlsVisible(bool visible);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void OnSetDivisions(int count);
    QRect ToLocal(const WinRect& r) const;

    SharedState& m_state;
    ITreeMarker& m_marker;
    MessageMap m_messages;
    WinRect m_liveArea;
    WinRect m_searchArea;
    QImage m_noVideo;
    MouseHandler m_mouse;
    // The point a context-menu message refers to; the main window reads it at once.
    WinPoint m_contextPoint;
};
