#pragma once
// Decoding the windows-1252 code page, the usual encoding of older menu files.

#include <string>

namespace tavrin::platform {

// The code point of one windows-1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value, so every byte decodes and a round trip loses nothing.
char32_t windows1252CodePoint(unsigned char byte);

// Appends the UTF-8 form of a code point; a surrogate or a value above
// U+10FFFF is written as U+FFFD, so the result is always valid UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace tavrin::platform
