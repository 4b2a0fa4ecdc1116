#pragma once

#include "controls/CHoverButton.h"

class CDialogLeftControl;

// A hold-to-move button of the PTZ group: its press starts its command on the target camera and
// the end of the press stops it. A press ends with the release wherever the pointer is, and also
// when the button is hidden or disabled or the window loses the focus while it is held, so that a
// lost release never leaves a camera turning.
class CPTZButton : public CHoverButton {
    Q_OBJECT
public:
    CPTZButton(CDialogLeftControl* panel, QWidget* parent = nullptr);

    void SetCommand(int command) { m_command = command; }
    int Command() const { return m_command; }
    // What the last press sent: its speed and camera, -1 before any.
    int LastSpeed() const { return m_lastSpeed; }
    int LastCamera() const { return m_lastCamera; }
    bool IsHeld() const { return m_held; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void Begin();
    void End();

    CDialogLeftControl* m_panel;
    int m_command = 0;
    int m_lastSpeed = -1;
    int m_lastCamera = -1;
    bool m_held = false;
};
