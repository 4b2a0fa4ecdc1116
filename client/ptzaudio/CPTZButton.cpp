#include "ptzaudio/CPTZButton.h"

#include "ClientArtwork.h"
#include "ClientBitmaps.h"
#include "ptzaudio/CDialogLeftControl.h"

#include <QKeyEvent>
#include <QMouseEvent>

CPTZButton::CPTZButton(CDialogLeftControl* panel, QWidget* parent) : CHoverButton(parent), m_panel(panel) {
    // Clicking leaves the focus where it was, so that the keyboard keeps its place.
    setFocusPolicy(Qt::TabFocus);
}

void CPTZButton::Begin() {
    if (m_held || !isEnabled())
        return;
    setCursor(ClientBitmaps::LoadCursor(IDCUR_HAND));
    if (m_panel->BeginMove(m_command, m_lastSpeed, m_lastCamera))
        m_held = true;
}

void CPTZButton::End() {
    if (!m_held)
        return;
    m_held = false;
    setCursor(ClientBitmaps::LoadCursor(IDCUR_HAND));
    m_panel->EndMove();
}

void CPTZButton::mousePressEvent(QMouseEvent* e) {
    CHoverButton::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        Begin();
}

void CPTZButton::mouseReleaseEvent(QMouseEvent* e) {
    const bool left = e->button() == Qt::LeftButton;
    CHoverButton::mouseReleaseEvent(e);
    if (left)
        End();
}

void CPTZButton::keyPressEvent(QKeyEvent* e) {
    // The keyboard holds the button with the space bar, as the pointer does with its button.
    CHoverButton::keyPressEvent(e);
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat())
        Begin();
}

void CPTZButton::keyReleaseEvent(QKeyEvent* e) {
    CHoverButton::keyReleaseEvent(e);
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat())
        End();
}

void CPTZButton::hideEvent(QHideEvent* e) {
    End();
    CHoverButton::hideEvent(e);
}

void CPTZButton::focusOutEvent(QFocusEvent* e) {
    // The window going to the back (or a menu taking the input) swallows the release.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        End();
    CHoverButton::focusOutEvent(e);
}

void CPTZButton::changeEvent(QEvent* e) {
    if ((e->type() == QEvent::EnabledChange && !isEnabled()) ||
        (e->type() == QEvent::ActivationChange && !isActiveWindow()))
        End();
    CHoverButton::changeEvent(e);
}
