#pragma once

#include "controls/CSkinDialog.h"
#include "controls/ToolbarDock.h"

class CFloatToolbarDlg;
class CSmartToolbar;

// A skinned dialog with a toolbar that docks on any side, floats in a window of its own, or hides.
// The operator drags the toolbar by its background (or the floating window by its caption); a drop
// within 30 pixels of an edge docks it there, elsewhere it floats; closing the floating window
// hides it. Docking shifts the dialog's controls out of the bar's way and enlarges the dialog by
// the bar's size, so the controls keep their room.
//
// Derived dialogs call CToolbarDialog::OnInitDialog first and override OnToolbarCommand.
class CToolbarDialog : public CSkinDialog {
    Q_OBJECT
public:
    // The child id the toolbar takes, as the standard toolbar of a frame window does.
    static constexpr int kToolbarChildId = 59392;
    // The fourth entry of the toolbar resource is shown as a separator this wide.
    static constexpr int kSeparatorIndex = 3;
    static constexpr int kSeparatorWidth = 5;

    CToolbarDialog(const DialogTemplate& tpl, QWidget* parent, int toolbarResource,
                   ToolbarDockSide initialSide);

    // Moves the toolbar to a side (Hidden and Floating included) and lays the dialog out for it.
    void ApplyDockSide(ToolbarDockSide side);

    // A toolbar button was clicked, docked or floating. The base does nothing and returns 0.
    virtual int OnToolbarCommand(int command);

    // The private messages of the toolbar's parts, handled at once. point is in this dialog's
    // client coordinates (none for WM_TOOLBAR_FLOAT_CLOSED and WM_TOOLBAR_COMMAND).
    int SendToolbarMessage(unsigned message, std::uint32_t wParam, const QPoint* point);

    CSmartToolbar* Toolbar() const { return m_toolbar; }
    CFloatToolbarDlg* FloatingWindow() const { return m_floating; }
    ToolbarDockSide DockSide() const { return m_side; }
    ToolbarDockSide PendingSide() const { return m_pendingSide; }
    QPoint ControlOffset() const { return m_offset; }
    QSize Enlargement() const { return m_enlargement; }
    QRect TrackingRectangle() const { return m_tracking; }

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class TrackingOutline;

    void Track(QPoint point);
    void Drop();
    void SetTracking(const QRect& r);
    void LayoutBars();
    void OnBarCommand(int command);

    CSmartToolbar* m_toolbar = nullptr;
    int m_toolbarResource;
    ToolbarDockSide m_side = DockHidden;
    ToolbarDockSide m_initialSide;
    ToolbarDockSide m_pendingSide = DockHidden;
    CFloatToolbarDlg* m_floating = nullptr;
    QPoint m_offset;
    QSize m_enlargement{0, 0};
    QRect m_tracking;
    TrackingOutline* m_outline = nullptr;
};
