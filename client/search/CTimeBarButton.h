#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A button of the time search bar: a 77 x 19 picture, the pressed look (bitmap 435) or the
// released one (436), with its caption ("Camera 3", "Select All") written on it. The picture
// shows pressed while the mouse holds it down, and a dotted frame while it has the focus. A row button is
// checkable, so that screen readers hear whether its camera is chosen; the owner sets the check, a click
// never toggles it.
class CTimeBarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CTimeBarButton(QWidget* parent = nullptr);

    void SetBitmap(int bitmapId);
    int Bitmap() const { return m_bitmapId; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void nextCheckState() override {}

private:
    int m_bitmapId = 0;
    QPixmap m_picture;
    QPixmap m_pressedPicture;
};
