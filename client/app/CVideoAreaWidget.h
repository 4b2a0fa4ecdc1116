#pragma once

#include "app/DivisionModel.h"
#include "app/MessageMap.h"
#include "display/CDirectXDisplay.h"

#include <QPointer>
#include <QWidget>
#include <functional>

// The live video area of the main window: it shows the display thread's composition. The display
// draws on its own thread and posts each changed rectangle (WM_DISPLAY_REFRESH, the rectangle in
// screen coordinates as its heap block, none for all); this widget repaints that rectangle from
// the composition (under the display's lock) on the user-interface thread. Without a display the
// area is black. Mouse presses go to the main window's division commands.
class CVideoAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit CVideoAreaWidget(QWidget* parent = nullptr);
    ~CVideoAreaWidget() override;

    // The display whose composition is shown, or null.
    void SetDisplay(CDirectXDisplay* display);
    CDirectXDisplay* Display() const { return m_display; }

    using MouseHandler = std::function<void(HitKind kind, QPoint globalPos)>;
    void SetMouseHandler(MouseHandler handler) { m_mouse = std::move(handler); }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QPointer<CDirectXDisplay> m_display;
    MessageMap m_messages;
    MouseHandler m_mouse;
};
