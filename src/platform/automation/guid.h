#pragma once
// Class, interface and library identifiers.

#include <array>
#include <cstdint>
#include <string>

namespace tavrin::platform {

struct Guid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::array<std::uint8_t, 8> data4;

  friend bool operator==(const Guid&, const Guid&) = default;
};

// The usual braced form, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string toString(const Guid& guid);

// The interface every class factory answers to.
inline constexpr Guid kClassFactoryInterface{
    0x5c1f0a01, 0x7d2e, 0x4b6a, {0x9e, 0x11, 0x3a, 0x4c, 0x52, 0x6e, 0x70, 0x01}};

}  // namespace tavrin::platform
