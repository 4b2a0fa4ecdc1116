#pragma once
// Remote setup the operator's way in a started window: "Setup", the container's "Save" and the
// status line that answers it; and the record the recorder keeps (its setup-dump).

#include "ClientTemplates.h"
#include "EventLoopWait.h"
#include "SetupTemplates.h"
#include "app/CMainDialog.h"
#include "app/CMainStatusBar.h"
#include "app/MainMenu.h"
#include "app/SharedState.h"
#include "setup/CDialogSetup.h"
#include "setup/SetupCommands.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QFile>
#include <cstdint>
#include <memory>
#include <vector>

class SetupSteps {
public:
    // `dumpPath`: where the recorder writes its record out for the test.
    SetupSteps(const std::unique_ptr<CMainDialog>& dialog, const SharedState& state, QString dumpPath)
        : m_dialog(dialog), m_state(state), m_dumpPath(std::move(dumpPath)) {}

    CDialogSetup* Container() const { return m_dialog->Setup()->Container(); }

    // The "Setup" button; true once the pages show the recorder's record.
    bool EnterSetup() {
        if (!WaitFor([&] { return Button(IDC_SETUP)->isEnabled(); }))
            return false;
        Button(IDC_SETUP)->click();
        return WaitFor([&] { return Shown(); });
    }
    // The menu's "Setup" entry, which users without the button have too.
    bool EnterSetupFromMenu() {
        m_dialog->OnCommand(ID_TOOLS_SETUP_MODE);
        return WaitFor([&] { return Shown(); });
    }

    // "Save", and the status line's answer: true once it came.
    void PressSave() {
        m_dialog->StatusBar()->SetPaneText(1, QString());
        Container()->Get<QAbstractButton>(IDOK)->click();
    }
    bool Save() {
        PressSave();
        return WaitFor([&] { return !StatusText().isEmpty(); });
    }
    QString StatusText() const { return m_dialog->StatusBar()->PaneText(1); }

    // The setup record the recorder keeps now, as its control channel writes it out; empty when
    // it could not.
    std::vector<std::uint8_t> Dump(const ubo::recorder::RecorderProcess& recorder) const {
        QFile::remove(m_dumpPath);
        if (recorder.control("setup-dump " + m_dumpPath.toStdString()).rfind("ok", 0) != 0)
            return {};
        QFile f(m_dumpPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

private:
    bool Shown() const { return m_state.Mode() == ViewMode::RemoteSetup && Container()->isVisible(); }
    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(m_dialog->Control(id)); }

    const std::unique_ptr<CMainDialog>& m_dialog;
    const SharedState& m_state;
    QString m_dumpPath;
};
