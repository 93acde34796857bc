#pragma once
// A page output that counts what it receives without keeping it, so memory
// stays flat however much the writers produce.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/pagehost/page.h"

namespace tavrin::test_support {

class CountingSink final : public platform::OutputSink {
 public:
  void write(std::string_view text) override {
    bytes += text.size();
    ++writes;
    lastHead.assign(text.substr(0, 64));
  }

  std::size_t bytes = 0;
  std::size_t writes = 0;
  std::string lastHead;  // the first 64 bytes of the last write
};

}  // namespace tavrin::test_support
