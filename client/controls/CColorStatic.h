#pragma once

#include <QColor>
#include <QLabel>

// A static text with a background and a text colour of its own, used for the captions that sit
// on the dark toolbar and the splash. It starts with the button-face colour and black text.
class CColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit CColorStatic(const QString& text = QString(), QWidget* parent = nullptr);

    // Keeps the colour and repaints the label at once with it.
    void SetBkColor(const QColor& colour);
    void SetTextColor(const QColor& colour);
    QColor BkColor() const { return m_background; }
    QColor TextColor() const { return m_text; }

private:
    void ApplyColours();

    QColor m_background;
    QColor m_text = Qt::black;
};
