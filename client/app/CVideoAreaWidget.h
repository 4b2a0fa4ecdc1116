#pragma once

#include "app/DivisionModel.h"
#include "display/CDirectXDisplay.h"

#include <QPointer>
#include <QWidget>
#include <functional>

// The live video area of the main window: it shows the display thread's composition. The display
// draws on its own thread and reports each changed rectangle; this widget repaints that rectangle
// from the composition (under the display's lock) on the user-interface thread. Without a display
// the area is black. Mouse presses go to the main window's division commands.
class CVideoAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit CVideoAreaWidget(QWidget* parent = nullptr);

    // The display whose composition is shown, or null.
    void SetDisplay(CDirectXDisplay* display);
    CDirectXDisplay* Display() const { return m_display; }

    using MouseHandler = std::function<void(HitKind kind, QPoint globalPos)>;
    void SetMouseHandler(MouseHandler handler) { m_mouse = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void OnVideoChanged(const QRect& screenRect);

    QPointer<CDirectXDisplay> m_display;
    QMetaObject::Connection m_changes;
    MouseHandler m_mouse;
};
