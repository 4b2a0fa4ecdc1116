#pragma once

#include <QLineEdit>

// A text box for numbers and digit passwords. It limits the text length (8 characters unless set)
// and, with a maximum, puts a larger value back to the maximum and an empty box to "0" when it
// loses the focus. In password-digits mode only the digits 1 to 4 are accepted: a typed character
// outside them is refused, and a text holding one (pasted, or set) is cleared, each time with the
// message "Password can be only decimal digit (1~4)."
class CNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kDefaultLimit = 8;
    static constexpr int kTextCapacity = 16;

    explicit CNumberEdit(QWidget* parent = nullptr);

    // Characters the box accepts; below 1 is refused with -1, else 0.
    int SetLimit(int characters);
    int Limit() const { return m_limit; }

    // 0 means no maximum.
    void SetMax(int maximum) { m_max = maximum; }
    int Max() const { return m_max; }

    void SetPasswordDigits(bool on) { m_passwordDigits = on; }
    bool PasswordDigits() const { return m_passwordDigits; }

    // The text and its decimal value as last read back (after a typed character or the loss of
    // the focus).
    QString LastText() const { return m_text; }
    int LastValue() const { return m_value; }

    // The decimal value at the start of a text, as the C library reads it: "12ab" is 12, "ab" 0.
    static int DecimalValue(const QString& text);
    static bool IsPasswordDigit(QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('4'); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void ReadBack();
    void OnTextChanged(const QString& text);
    void RefusePasswordText();

    bool m_passwordDigits = false;
    int m_limit = kDefaultLimit;
    QString m_text;
    int m_max = 0;
    int m_value = 0;
    bool m_clearing = false;
};
