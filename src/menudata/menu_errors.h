#pragma once
// The component's own numbered errors.

#include <cstdint>

namespace tavrin::menudata {

inline constexpr const char* kComponentErrorSource = "Tavrin.TavrinPopup";
inline constexpr std::uint32_t kErrorSourceMissing = 0x80040001;
inline constexpr std::uint32_t kErrorFileNotFound = 0x80040002;
inline constexpr std::uint32_t kErrorInvalidXml = 0x80040003;

[[noreturn]] void raiseSourceMissing();  // 1: "The source File must be specified (Error 1)  "
[[noreturn]] void raiseFileNotFound();   // 2: "File not found. (2)  "
[[noreturn]] void raiseInvalidXml();     // 3: "Invalid XML source (Error 3)  "

}  // namespace tavrin::menudata
