/*
 * Keeps keys and items in two parallel vectors in insertion order, with a hash index from a key's
 * identity string to its position in both. Script calls enter through the dispatch table, whose
 * handlers check the argument count, cast the object back and call the class. Lookups, additions
 * and removals go through identity(), so it alone decides which keys are equal. The vectors and
 * the index must change together, or positions point at the wrong items.
 */
#include "platform/scripting/dictionary.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/value_array.h"
#include "platform/text/ascii_case.h"

namespace tavrin::platform {
namespace {

class Dictionary final : public Object {
 public:
  const DispatchTable& members() const override;
  std::string_view typeName() const override { return "Dictionary"; }
  // The walk gets its own copy of the keys, so adding or removing entries during it does not
  // disturb it.
  std::vector<Value> enumerate() const override { return keys_; }

  void add(const Value& key, Value item) {
    if (index_.contains(identity(key))) {
      throw AutomationError(errsource::kRuntime, errnum::kKeyExists,
                            "This key is already associated with an element of this collection");
    }
    // The position is read before the push, so the first key gets 0 and each later one the slot it
    // is about to fill.
    index_.emplace(identity(key), keys_.size());
    keys_.push_back(key);
    items_.push_back(std::move(item));
  }

  // Reading a key that is not there adds it with an Empty item, as the classic dictionary does.
  Value& item(const Value& key) {
    const auto found = index_.find(identity(key));
    if (found != index_.end()) return items_[found->second];
    add(key, Value());
    // add() has just appended this entry, so the last item is the new one. The reference holds
    // only until items_ next grows or shrinks.
    return items_.back();
  }

  bool exists(const Value& key) const { return index_.contains(identity(key)); }

  void remove(const Value& key) {
    const auto found = index_.find(identity(key));
    if (found == index_.end())
      throw AutomationError(errsource::kRuntime, errnum::kElementNotFound, "Element not found");
    // Copied out because erasing the index entry below ends the life of found->second, while the
    // loop still needs the number.
    const std::size_t slot = found->second;
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(slot));
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(slot));
    index_.erase(found);
    // Entries behind the gap move down by one, as the vectors did. With A, B, C at 0, 1, 2,
    // removing B leaves C stored as 2, and this makes it 1. Each removal therefore walks the whole
    // index.
    for (auto& [identity, position] : index_) {
      if (position > slot) --position;
    }
  }

  // The compare mode stays as it was, but may be changed again now that there are no keys.
  void removeAll() {
    keys_.clear();
    items_.clear();
    index_.clear();
  }

  std::size_t count() const { return keys_.size(); }
  const std::vector<Value>& keys() const { return keys_; }
  const std::vector<Value>& items() const { return items_; }
  bool textCompare() const { return textCompare_; }

  // The index holds strings built under the current mode, so a switch with keys present would make
  // later lookups miss them. Setting the mode already in force raises too when there are keys.
  void setCompareMode(std::int32_t mode) {
    if (mode != 0 && mode != 1) raiseInvalidProcedureCall();
    if (!keys_.empty()) raiseInvalidProcedureCall();  // only an empty dictionary may change how it compares
    textCompare_ = mode == 1;
  }

 private:
  // Numbers are keys by value whatever their kind; text by its characters,
  // ignoring ASCII case in text-compare mode; objects by identity.
  std::string identity(const Value& key) const {
    // The leading letter keeps the kinds apart: the text "5" becomes "t5" and never meets a
    // number, which starts with "n", and Empty's "e" differs from the text "e", stored as "te".
    switch (key.type()) {
      case ValueType::Text: return "t" + (textCompare_ ? lowerAscii(key.text()) : key.text());
      case ValueType::Object: return "o" + std::to_string(reinterpret_cast<std::uintptr_t>(key.object().get()));
      case ValueType::Empty: return "e";
      case ValueType::Null:
      case ValueType::Array:
      case ValueType::Missing: raiseTypeMismatch();
      default: return "n" + toText(Value(toDouble(key)));
    }
  }

  std::vector<Value> keys_;
  std::vector<Value> items_;
  std::unordered_map<std::string, std::size_t> index_;
  bool textCompare_ = false;
};

// The cast is unchecked; it relies on the handlers being called only with the object whose table
// they came from.
Dictionary& dictionary(Object& self) { return static_cast<Dictionary&>(self); }

Value itemMember(Object& self, MemberKind kind, Args args) {
  if (kind == kGet) {
    expectArgCount(args, 1, 1);
    return dictionary(self).item(args[0]);
  }
  // An assignment passes the key first and the new value last. A missing key is added by item()
  // and then overwritten, so both kinds of put serve to add or replace.
  expectArgCount(args, 2, 2);
  dictionary(self).item(args[0]) = args[1];
  return {};
}

}  // namespace

const DispatchTable& Dictionary::members() const {
  // Built on the first call and shared by all dictionaries, which is why the handlers receive the
  // object as an argument.
  static const DispatchTable table{
      {"Add", kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 2, 2);
         dictionary(self).add(args[0], args[1]);
         return Value();
       }},
      {"Item", kGet | kPut | kPutRef, &itemMember},
      {"Exists", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 1, 1);
         return Value(dictionary(self).exists(args[0]) ? kTrue : kFalse);
       }},
      {"Remove", kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 1, 1);
         dictionary(self).remove(args[0]);
         return Value();
       }},
      {"RemoveAll", kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         dictionary(self).removeAll();
         return Value();
       }},
      {"Keys", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         return Value(ValueArray::fromItems(dictionary(self).keys()));
       }},
      {"Items", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         return Value(ValueArray::fromItems(dictionary(self).items()));
       }},
      {"Count", kGet,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         return Value(static_cast<std::int32_t>(dictionary(self).count()));
       }},
      {"CompareMode", kGet | kPut,
       [](Object& self, MemberKind kind, Args args) {
         if (kind == kGet) {
           expectArgCount(args, 0, 0);
           return Value(static_cast<std::int32_t>(dictionary(self).textCompare() ? 1 : 0));
         }
         expectArgCount(args, 1, 1);
         dictionary(self).setCompareMode(toInt32(args[0]));
         return Value();
       }},
  };
  return table;
}

ObjectRef createDictionary() { return std::make_shared<Dictionary>(); }

}  // namespace tavrin::platform
