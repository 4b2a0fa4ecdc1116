#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Every message box of the client goes through here, so that each shows the same way (caption
// "Ubo Remote" unless one is named) and tests can answer them without a display.
namespace CMessageBox {

// Shows the box modally and returns the button pressed.
QMessageBox::StandardButton Show(QWidget* parent, const QString& text, const QString& caption,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::Icon icon = QMessageBox::Information);

// Tests replace the modal box with an answer. Pass an empty function to restore the real box.
using Responder = std::function<QMessageBox::StandardButton(const QString& text, const QString& caption)>;
void SetResponderForTests(Responder responder);

} // namespace CMessageBox
