#include "CDlgWaitBurner.h"

#include "KilnTemplates.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDlgWaitBurner::CDlgWaitBurner(CSingleInstance& guard, QWidget* parent) : QDialog(parent), m_guard(guard) {
    setWindowTitle(QString::fromUtf8(kBurnDialogTemplate.caption));
    setWindowIcon(KilnArtwork::MainIcon());
    // Started by the client like the burn window, it must not take the focus from it either.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(QStringLiteral("Waiting for the running burner"));

    m_text = new QLabel(QString::fromUtf8(kText), this);
    m_text->setWordWrap(true);
    m_text->setAccessibleName(QStringLiteral("Waiting"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);

    // Queued: the guard's socket is replaced by the next claim, which must not happen inside the
    // socket's own signal.
    connect(&m_guard, &CSingleInstance::released, this, &CDlgWaitBurner::OnReleased, Qt::QueuedConnection);
}

CSingleInstance::Claim CDlgWaitBurner::Wait() {
    m_result = CSingleInstance::Claim::Taken;
    exec();
    return m_result;
}

void CDlgWaitBurner::OnReleased() {
    if (!isVisible())
        return;
    const CSingleInstance::Claim claim = m_guard.TryClaim();
    if (claim == CSingleInstance::Claim::Taken)
        return; // another waiting start came first; wait for that one now
    m_result = claim;
    accept();
}
