#pragma once

#include "app/MessageMap.h"
#include "controls/CSkinDialog.h"

#include <QString>
#include <functional>

// "Backup Progress": the search backup's texts as the recorder's connection thread reports them,
// with "Stop" while it saves and "Close" once it ended. The texts grow as long as they need.
class CBackupProgressDialog : public CSkinDialog {
    Q_OBJECT
public:
    // `stop` runs for the operator's "Stop"; `closing` before the window closes.
    CBackupProgressDialog(QWidget* parent, std::function<void()> stop, std::function<void()> closing);

    void SetText(const QString& text);
    void AppendText(const QString& text);
    QString Text() const { return m_text; }
    void EnableStop(bool enabled);
    void EnableClose(bool enabled);
    bool IsStopEnabled() const { return m_stopEnabled; }
    bool IsCloseEnabled() const { return m_closeEnabled; }

    bool event(QEvent* e) override;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    void Show();

    MessageMap m_messages;
    std::function<void()> m_stop;
    std::function<void()> m_closing;
    QString m_text;
    bool m_stopEnabled = false;
    bool m_closeEnabled = false;
};
