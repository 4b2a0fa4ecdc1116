#pragma once

#include <QString>
#include <cstddef>

// Text fields of the setup record as the setup pages show and edit them: UTF-8 within a field
// of fixed size.
namespace RecordText {

// The field's text up to its first NUL or its end.
QString Read(const char* field, std::size_t size);

// Writes the text into the field, cut to the field without splitting a character, unless it is
// what the field shows in a box of `boxChars` characters already: an untouched box gives the
// record back byte for byte, even where the recorder's text is longer than the box or holds
// bytes that are no UTF-8. True when the field was written.
bool Store(char* field, std::size_t size, const QString& text, int boxChars);

} // namespace RecordText
