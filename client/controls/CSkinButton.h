#pragma once

#include <QPushButton>

// The push button of a skinned dialog: a light-grey face inside a white and black 3D rectangle,
// raised at rest and sunken while pressed, with its text on one line in the middle, black, or
// white when the button is disabled.
class CSkinButton : public QPushButton {
    Q_OBJECT
public:
    explicit CSkinButton(const QString& text = QString(), QWidget* parent = nullptr);

    static constexpr int kMaxTextLength = 259;

protected:
    void paintEvent(QPaintEvent* e) override;
};
