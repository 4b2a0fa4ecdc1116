#include "controls/CNumberEdit.h"

#include "ClientStrings.h"
#include "app/SharedState.h"
#include "controls/CMessageBox.h"

#include <QKeyEvent>
#include <limits>

CNumberEdit::CNumberEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(m_limit);
    connect(this, &QLineEdit::textChanged, this, &CNumberEdit::OnTextChanged);
}

int CNumberEdit::SetLimit(int characters) {
    if (characters < 1)
        return -1;
    m_limit = characters;
    setMaxLength(characters);
    return 0;
}

int CNumberEdit::DecimalValue(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > std::numeric_limits<int>::max())
            value = std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

void CNumberEdit::ReadBack() {
    m_text = text().left(kTextCapacity);
    m_value = DecimalValue(m_text);
}

void CNumberEdit::RefusePasswordText() {
    CMessageBox::Show(this, ClientStrings::Load(IDS_PASSWORD_DIGITS), SharedState::AppTitle(),
                      QMessageBox::Ok, QMessageBox::Warning);
}

void CNumberEdit::keyPressEvent(QKeyEvent* e) {
    if (m_passwordDigits) {
        // Only characters are judged here; editing keys and shortcuts (paste included) pass, and
        // whatever they bring in is judged when the text changes.
        const QString typed = e->text();
        const bool isCharacter = typed.size() == 1 && typed[0].isPrint() &&
                                 !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (isCharacter && !IsPasswordDigit(typed[0])) {
            e->accept();
            RefusePasswordText();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
    if (!e->text().isEmpty())
        ReadBack();
}

void CNumberEdit::OnTextChanged(const QString& text) {
    if (m_passwordDigits && !m_clearing && !text.isEmpty()) {
        for (QChar c : text) {
            if (!IsPasswordDigit(c)) {
                RefusePasswordText();
                m_clearing = true;
                clear();
                m_clearing = false;
                ReadBack();
                break;
            }
        }
    }
    update();
}

void CNumberEdit::focusOutEvent(QFocusEvent* e) {
    ReadBack();
    if (m_max != 0) {
        if (m_text.isEmpty())
            setText(QStringLiteral("0"));
        else if (m_value > m_max)
            setText(QString::number(m_max));
        ReadBack();
    }
    QLineEdit::focusOutEvent(e);
}
