#pragma once
// Decoding the windows-1252 code page, the usual encoding of older menu files.

namespace tavrin::platform {

// The code point of one windows-1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value, so every byte decodes and a round trip loses nothing.
char32_t windows1252CodePoint(unsigned char byte);

}  // namespace tavrin::platform
