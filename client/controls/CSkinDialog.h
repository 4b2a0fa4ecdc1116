#pragma once

#include "dialogs/DialogTemplate.h"
#include "dialogs/TemplateBuilder.h"

#include <QColor>
#include <QDialog>

// The light-grey base of the client's dialogs. A dialog is described by its template; Create()
// builds the controls (through CreateControl, so a dialog can put its own classes in) and then
// runs OnInitDialog, once. Showing the dialog or DoModal creates it first. Push buttons are drawn
// by the skin (CSkinButton); edit boxes keep the system's colours.
//
// A dialog shown inside another window (a page, a panel) is made a plain child with
// setWindowFlags(Qt::Widget) before it is shown.
class CSkinDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QColor kBackground{192, 192, 192};
    // The buttons that end a dialog, by the ids every template gives them.
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    CSkinDialog(const DialogTemplate& tpl, QWidget* parent);
    explicit CSkinDialog(const DialogTemplate& tpl);

    // Builds the controls and initialises the dialog; later calls do nothing. False when
    // OnInitDialog failed.
    bool Create();
    bool IsCreated() const { return m_created; }

    // Creates the dialog and runs it modally; the result code (QDialog::Accepted or Rejected).
    int DoModal();

    const DialogTemplate& Template() const { return m_template; }
    QWidget* Control(int id) const { return m_controls.Control(id); }
    template <class T> T* Get(int id) const { return m_controls.Get<T>(id); }

    void setVisible(bool visible) override;
    // Escape, the close box and the button with id 2 all come here and go on to OnCancel.
    void reject() override;

protected:
    // Runs once the controls exist.
    virtual bool OnInitDialog() { return true; }

    // The buttons with ids 1 and 2 end the dialog with Accepted and Rejected; a dialog that
    // checks its fields first overrides these.
    virtual void OnOK() { accept(); }
    virtual void OnCancel();

    // The widget for one control of the template, or nullptr for the standard one.
    virtual QWidget* CreateControl(const ControlTemplate& control, QWidget* parent);

private:
    void ApplySkin();

    const DialogTemplate& m_template;
    BuiltDialog m_controls;
    bool m_created = false;
    bool m_creating = false;
    bool m_initResult = false;
    bool m_cancelling = false;
};
