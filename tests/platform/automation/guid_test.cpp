/*
 * Checks that a GUID prints with its groups padded by zeros: 0x00e1 becomes 00E1, the byte 0x04
 * becomes 04.
 */
#include "platform/automation/guid.h"

#include <gtest/gtest.h>

namespace tavrin::platform {
namespace {

TEST(Guid, PrintsInTheBracedUpperCaseFormWithLeadingZeros) {
  const Guid guid{0x0a0b0c0d, 0x00e1, 0xf2a3, {0x04, 0xb5, 0x00, 0x16, 0xc7, 0xd8, 0xe9, 0xfa}};
  EXPECT_EQ(toString(guid), "{0A0B0C0D-00E1-F2A3-04B5-0016C7D8E9FA}");
}

}  // namespace
}  // namespace tavrin::platform
