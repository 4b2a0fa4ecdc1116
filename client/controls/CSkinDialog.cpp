#include "controls/CSkinDialog.h"

#include "ClientBitmaps.h"
#include "controls/CHoverButton.h"
#include "controls/CSkinButton.h"
#include "controls/ClientControlFactory.h"

CSkinDialog::CSkinDialog(const DialogTemplate& tpl, QWidget* parent) : QDialog(parent), m_template(tpl) {
    ApplySkin();
}

CSkinDialog::CSkinDialog(const DialogTemplate& tpl) : CSkinDialog(tpl, nullptr) {}

void CSkinDialog::ApplySkin() {
    setWindowTitle(QString::fromUtf8(m_template.caption ? m_template.caption : ""));
    QFont dialogFont(TemplateBuilder::FontFamily(m_template.fontFamily));
    dialogFont.setPointSize(m_template.fontPoints > 0 ? m_template.fontPoints : 8);
    setFont(dialogFont);
    resize(TemplateBuilder::DialogSize(m_template));

    // Everything but the edit boxes takes the grey: static texts, buttons, lists and scroll bars
    // draw on it with a transparent background.
    setAutoFillBackground(true);
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, kBackground);
        pal.setColor(group, QPalette::Button, kBackground);
        pal.setColor(group, QPalette::WindowText, Qt::black);
        pal.setColor(group, QPalette::ButtonText, Qt::black);
    }
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

QWidget* CSkinDialog::CreateControl(const ControlTemplate& control, QWidget* parent) {
    if (control.kind == ControlKind::Button) {
        auto* button = new CSkinButton(QString::fromUtf8(control.text ? control.text : ""), parent);
        button->setDefault(control.flags & ControlFlag::DefaultButton);
        return button;
    }
    return ClientControlFactory::Create(control, parent);
}

bool CSkinDialog::Create() {
    if (m_created || m_creating)
        return m_initResult;
    m_creating = true;
    TemplateBuilder builder;
    builder.SetBitmapLoader(&ClientBitmaps::Load);
    builder.SetFactory(
        [this](const ControlTemplate& c, QWidget* parent) { return CreateControl(c, parent); });
    m_controls = builder.Build(m_template, this);
    // The builder gives every control its template rectangle; a picture button keeps the size of
    // one frame of its strip.
    for (QWidget* w : m_controls.All()) {
        if (auto* button = qobject_cast<CHoverButton*>(w); button && button->FrameSize().isValid())
            button->resize(button->FrameSize());
    }
    if (auto* ok = m_controls.Get<QAbstractButton>(kIdOk))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = m_controls.Get<QAbstractButton>(kIdCancel))
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    m_created = true;
    m_initResult = OnInitDialog();
    m_creating = false;
    return m_initResult;
}

int CSkinDialog::DoModal() {
    if (!Create())
        return QDialog::Rejected;
    return exec();
}

void CSkinDialog::setVisible(bool visible) {
    if (visible)
        Create();
    QDialog::setVisible(visible);
}

void CSkinDialog::reject() {
    if (m_cancelling) {
        QDialog::reject();
        return;
    }
    m_cancelling = true;
    OnCancel();
    m_cancelling = false;
}

void CSkinDialog::OnCancel() {
    // Called from reject(), this ends the dialog; called on its own, it goes through reject().
    reject();
}
