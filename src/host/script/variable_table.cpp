#include "host/script/variable_table.h"

#include <utility>

namespace tavrin::host {

VariableTable::~VariableTable() {
  // A value's release may run a Class_Terminate, so they go one by one, newest first.
  while (size_ > 0) {
    --size_;
    platform::Value& value = at(size_).variable.value;
    const platform::ValueType type = value.type();
    if (type == platform::ValueType::Object || type == platform::ValueType::Array) value = platform::Value();
  }
}

ScriptVariable* VariableTable::find(std::string_view name) noexcept {
  for (std::size_t index = 0; index < size_; ++index) {
    Entry& entry = at(index);
    if (sameName(entry.name, name)) return &entry.variable;
  }
  return nullptr;
}

ScriptVariable* VariableTable::find(std::string_view name, std::atomic<std::uint32_t>& slot) noexcept {
  // A hint only: any thread may have set it from another run, so it is checked and never trusted.
  const std::size_t hint = slot.load(std::memory_order_relaxed);
  if (hint < size_) {
    Entry& entry = at(hint);
    if (sameName(entry.name, name)) return &entry.variable;
  }
  for (std::size_t index = 0; index < size_; ++index) {
    Entry& entry = at(index);
    if (sameName(entry.name, name)) {
      slot.store(static_cast<std::uint32_t>(index), std::memory_order_relaxed);
      return &entry.variable;
    }
  }
  return nullptr;
}

ScriptVariable& VariableTable::operator[](std::string_view name) {
  if (ScriptVariable* found = find(name)) return *found;
  if (size_ >= kInline && (size_ - kInline) % kChunk == 0) chunks_.push_back(std::make_unique<Entry[]>(kChunk));
  Entry& entry = at(size_);
  entry.name = name;
  ++size_;
  return entry.variable;
}

}  // namespace tavrin::host
