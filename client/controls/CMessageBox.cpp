#include "controls/CMessageBox.h"

namespace {
CMessageBox::Responder& TestResponder() {
    static CMessageBox::Responder responder;
    return responder;
}
} // namespace

QMessageBox::StandardButton CMessageBox::Show(QWidget* parent, const QString& text, const QString& caption,
                                              QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) {
    if (TestResponder())
        return TestResponder()(text, caption);
    QMessageBox box(icon, caption, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void CMessageBox::SetResponderForTests(Responder responder) {
    TestResponder() = std::move(responder);
}
