#pragma once

#include <QString>
#include <cstddef>

// Text fields of fixed-size records: NUL-terminated UTF-8, cut to the field's capacity (leaving
// room for the terminator) at a character boundary, the rest of the field zero.
void StoreFixedText(char* field, std::size_t capacity, const QString& text);
QString LoadFixedText(const char* field, std::size_t capacity);

template <std::size_t N> void SetField(char (&field)[N], const QString& text) {
    StoreFixedText(field, N, text);
}
template <std::size_t N> QString Field(const char (&field)[N]) {
    return LoadFixedText(field, N);
}
