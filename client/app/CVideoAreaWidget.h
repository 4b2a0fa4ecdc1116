#pragma once

#include "app/DivisionModel.h"
#include "app/MessageMap.h"
#include "display/CVideoDisplay.h"

#include <QPointer>
#include <QWidget>
#include <functional>

// The live video area of the main window: it shows the display thread's composition. The display
// draws on its own thread and posts each changed rectangle (WM_DISPLAY_REFRESH, the rectangle in
// screen coordinates as its heap block, none for all); this widget repaints that rectangle from
// the composition (under the display's lock) on the user-interface thread. Without a display the
// area is black. Mouse presses go to the main window's division commands. Screen readers see the
// divisions of the state's live layout as its children (VideoAreaAccessible).
class CVideoAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit CVideoAreaWidget(QWidget* parent = nullptr, const SharedState& state = Shared());
    ~CVideoAreaWidget() override;

    // The state whose live layout the area shows.
    const SharedState& State() const { return m_state; }

    // The display whose composition is shown, or null.
    void SetDisplay(CVideoDisplay* display);
    CVideoDisplay* Display() const { return m_display; }

    using MouseHandler = std::function<void(HitKind kind, QPoint globalPos)>;
    void SetMouseHandler(MouseHandler handler) { m_mouse = std::move(handler); }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // Tells screen readers that the divisions changed when the live count did; the display
    // repaints the whole area after a new layout, so refreshes are where it shows.
    void NotifyLayoutChange();

    const SharedState& m_state;
    int m_accessibleCount = 0; // the division count screen readers were last told of
    QPointer<CVideoDisplay> m_display;
    MessageMap m_messages;
    MouseHandler m_mouse;
};
