/*
 * Moves text between QString and fixed-size fields, writing a field only when its shown text
 * changed.
 */
#include "setup/RecordText.h"

#include "setup/CSetupRecord.h"

#include <QByteArray>

namespace RecordText {

QString Read(const char* field, std::size_t size) {
    return QString::fromStdString(BoundedText(field, size));
}

bool Store(char* field, std::size_t size, const QString& text, int boxChars) {
    // Cutting the field like the box makes 40 stored characters match an untouched 30-character
    // box.
    if (!field || Read(field, size).left(boxChars) == text)
        return false;
    const QByteArray bytes = text.toUtf8();
    WriteBoundedText(field, size,
                     std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return true;
}

} // namespace RecordText
