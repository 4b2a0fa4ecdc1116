#include "app/CDialogSplash.h"

#include "ClientBitmaps.h"
#include "ClientTemplates.h"
#include "ShellTemplates.h"
#include "app/CSplashThread.h"
#include "controls/CColorStatic.h"

#include <QCloseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

namespace {
const QColor kDarkGrey(83, 88, 94);
const QColor kFrameGrey(192, 192, 192);
} // namespace

CDialogSplash::CDialogSplash(QWidget* parent) : CSkinDialog(kSplashTemplate, parent) {
    setObjectName(QStringLiteral("Splash"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The splash takes no input: the pointer goes through it and it never takes the focus. (A
    // disabled window would do the same but draw its picture greyed.)
    setWindowFlag(Qt::WindowTransparentForInput);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Ubo Remote"));
    m_messages.On(WM_SPLASH_PROGRESS, [this](AppMessage& m) { StepSplash(static_cast<int>(m.WParam())); });
}

bool CDialogSplash::OnInitDialog() {
    m_progress = Get<QProgressBar>(IDC_SPLASH_PROGRESS);
    m_status = Get<CColorStatic>(IDC_SPLASH_STATUS);
    if (!m_progress || !m_status)
        return false;
    setWindowIcon(ClientBitmaps::LoadIcon(IDI_MAIN_ICON));

    QPalette pal = palette();
    pal.setColor(QPalette::Window, kDarkGrey);
    setPalette(pal);

    m_status->SetBkColor(kDarkGrey);
    m_status->SetTextColor(QColor(0xe6, 0xe9, 0xec));
    SetStatus(QStringLiteral("Starting..."));
    m_progress->setRange(0, kSteps);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    QTimer::singleShot(CSplashThread::PauseLength(1000), this,
                       [this] { SetStatus(QStringLiteral("Currently loading Ubo Remote Please wait...")); });
    return true;
}

void CDialogSplash::SetStatus(const QString& text) {
    m_status->setText(text);
}

void CDialogSplash::StepSplash(int steps) {
    if (!m_progress || steps <= 0)
        return;
    m_progress->setValue(std::min(m_progress->maximum(), m_progress->value() + steps));
}

int CDialogSplash::Position() const {
    return m_progress ? m_progress->value() : 0;
}

QString CDialogSplash::StatusText() const {
    return m_status ? m_status->text() : QString();
}

void CDialogSplash::OnCancel() {
    if (m_closeAllowed)
        CSkinDialog::OnCancel();
}

void CDialogSplash::closeEvent(QCloseEvent* e) {
    if (!m_closeAllowed) {
        e->ignore();
        return;
    }
    CSkinDialog::closeEvent(e);
}

bool CDialogSplash::event(QEvent* e) {
    return m_messages.Dispatch(e, *this) || CSkinDialog::event(e);
}

void CDialogSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kFrameGrey);
    painter.setBrush(kDarkGrey);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
