#pragma once
// The component's own numbered errors.

#include <cstdint>
#include <string>

namespace tavrin::menudata {

inline constexpr const char* kComponentErrorSource = "Tavrin.TavrinPopup";
inline constexpr std::uint32_t kErrorSourceMissing = 0x80040001;
inline constexpr std::uint32_t kErrorFileNotFound = 0x80040002;
inline constexpr std::uint32_t kErrorInvalidXml = 0x80040003;

[[noreturn]] void raiseSourceMissing();  // 1: "The source File must be specified (Error 1)  "
[[noreturn]] void raiseFileNotFound();   // 2: "File not found. (2)  "
// 3: "Invalid XML source (Error 3)  "; `cause` tells the host what really failed.
[[noreturn]] void raiseInvalidXml(std::string cause = {});

}  // namespace tavrin::menudata
