#pragma once
// Argument lists of a running page: a call's list is handed back when the call is done, and its storage
// serves the next call, so a page evaluating thousands of calls allocates for a few.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "platform/automation/value.h"

namespace tavrin::host {

class ValueListPool {
 public:
  // One list, empty, for as long as it lives; its values go when it does.
  class Lease {
   public:
    explicit Lease(ValueListPool& pool) : pool_(&pool), values_(pool.take()) {}
    Lease(Lease&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)), values_(std::move(other.values_)) {}
    ~Lease() {
      if (pool_ != nullptr) pool_->give(std::move(values_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;

    void reserve(std::size_t count) { values_.reserve(count); }
    void push_back(platform::Value value) { values_.push_back(std::move(value)); }
    platform::Value* begin() { return values_.data(); }
    platform::Value* end() { return values_.data() + values_.size(); }
    std::size_t size() const { return values_.size(); }
    operator std::span<platform::Value>() { return values_; }
    operator std::span<const platform::Value>() const { return values_; }

   private:
    ValueListPool* pool_;  // null once moved from
    std::vector<platform::Value> values_;
  };

  ValueListPool() { spare_.reserve(kKept); }

 private:
  // Calls nest about as deep as a page's expressions; a few lists more than that are never needed at once.
  static constexpr std::size_t kKept = 16;

  std::vector<platform::Value> take() {
    if (spare_.empty()) return {};
    std::vector<platform::Value> values = std::move(spare_.back());
    spare_.pop_back();
    return values;
  }

  void give(std::vector<platform::Value>&& values) noexcept {
    values.clear();  // may run a Class_Terminate, which takes and gives lists of its own
    if (spare_.size() < kKept) spare_.push_back(std::move(values));  // room reserved: never throws
  }

  std::vector<std::vector<platform::Value>> spare_;
};

}  // namespace tavrin::host
