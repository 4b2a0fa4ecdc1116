#include "app/FixedText.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

void StoreFixedText(char* field, std::size_t capacity, const QString& text) {
    std::memset(field, 0, capacity);
    const QByteArray bytes = text.toUtf8();
    qsizetype length = std::min<qsizetype>(bytes.size(), static_cast<qsizetype>(capacity) - 1);
    while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(std::max<qsizetype>(length, 0)));
}

QString LoadFixedText(const char* field, std::size_t capacity) {
    return QString::fromUtf8(field, static_cast<qsizetype>(qstrnlen(field, capacity)));
}
