#pragma once

#include "app/MessageMap.h"
#include "controls/CSkinDialog.h"

class QProgressBar;
class CColorStatic;

// The splash window shown while the main window starts: the splash picture, a progress bar of
// 100 steps and a status text, on a dark frame. It takes no input, and refuses to close (by the
// keyboard, the task bar or the window manager) until the start-up allows it.
class CDialogSplash : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kSteps = 100;

    explicit CDialogSplash(QWidget* parent = nullptr);

    // Advances the bar by that many steps; 0 or fewer do nothing, and the bar stops when full.
    void StepSplash(int steps);
    int Position() const;
    QString StatusText() const;

    void AllowClose() { m_closeAllowed = true; }
    bool CloseAllowed() const { return m_closeAllowed; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void SetStatus(const QString& text);

    MessageMap m_messages;
    QProgressBar* m_progress = nullptr;
    CColorStatic* m_status = nullptr;
    bool m_closeAllowed = false;
};
