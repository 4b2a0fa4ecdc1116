#pragma once

#include <QWidget>

class CSmartToolbar;
class CToolbarDialog;

// The small window that carries a CToolbarDialog's toolbar while it floats: a caption "Toolbar"
// with a close box, drawn here so that the caption drag works the same under every window
// manager. Dragging by the caption hides the window and lets the dialog track the drop; closing
// it tells the dialog, which hides the toolbar.
class CFloatToolbarDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCaptionHeight = 16;
    static constexpr int kBorder = 3;

    explicit CFloatToolbarDlg(CToolbarDialog* owner);

    // Takes the toolbar in (or gives it back to the dialog with the dialog's own code).
    void TakeToolbar(CSmartToolbar* toolbar);
    // Fits the window around the toolbar: its largest width plus 6, caption and border around its
    // height.
    void SizeToToolbar();
    CSmartToolbar* Toolbar() const { return m_toolbar; }
    bool IsDragging() const { return m_dragging; }

    QRect CaptionRect() const;
    QRect CloseBoxRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void DragTo(unsigned message, QPoint globalPos);
    void EndDrag(QPoint globalPos);

    CToolbarDialog* m_owner;
    CSmartToolbar* m_toolbar = nullptr;
    bool m_dragging = false;
    bool m_closePressed = false;
};
