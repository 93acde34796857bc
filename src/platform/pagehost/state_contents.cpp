/*
 * Lets scripts read, assign, count and remove kept values by name or by position, whatever
 * StateContents stores them. Keys are first turned into names by one helper, so the store itself
 * deals only in names. Positions follow the order of names(), which is fetched afresh on each
 * call, so a position is good only until the collection changes.
 */
#include "platform/pagehost/state_contents.h"

#include "platform/automation/error.h"
#include "platform/pagehost/state_values.h"

namespace tavrin::platform {
namespace {

// The name `key` stands for: itself, or the n-th name counting from 1.
std::string nameOf(StateContents& contents, const Value& key) {
  // Text is taken as a name even when it looks like a number: "2" is the entry called 2, while the
  // number 2 is the second entry.
  if (key.type() == ValueType::Text) return key.text();
  const std::int32_t index = toInt32(key);
  const std::vector<std::string> names = contents.names();
  // The test for less than 1 comes first, as a negative index cast to size_t would become huge.
  if (index < 1 || static_cast<std::size_t>(index) > names.size()) raiseInvalidProcedureCall();
  return names[static_cast<std::size_t>(index - 1)];
}

StateContents& contentsOf(Object& self) { return static_cast<ContentsCollection&>(self).contents(); }

}  // namespace

Value contentsItem(StateContents& contents, MemberKind kind, Args args) {
  if (kind == kGet || kind == kCall) {
    expectArgCount(args, 1, 1);
    if (args[0].type() == ValueType::Text) return contents.get(args[0].text());
    return contents.get(nameOf(contents, args[0]));
  }
  expectArgCount(args, 2, 2);
  const std::string name = nameOf(contents, args[0]);
  // Checked here for every kind of store, before set is called, so the error names the owner and
  // the key.
  requireStorable(args[1], contents.owner(), name);
  // Moves the value out of the caller's argument, which must not be read afterwards.
  contents.set(name, std::move(args[1]));
  return Value();
}

std::vector<Value> ContentsCollection::enumerate() const {
  std::vector<Value> names;
  for (std::string& name : contents_->names()) names.emplace_back(std::move(name));
  return names;
}

const DispatchTable& ContentsCollection::members() const {
  static const DispatchTable table{
      {"Item", kGet | kCall | kPut | kPutRef,
       [](Object& self, MemberKind kind, Args args) { return contentsItem(contentsOf(self), kind, args); }},
      {"Count", kGet,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         return Value(static_cast<std::int32_t>(contentsOf(self).names().size()));
       }},
      {"Key", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 1, 1);
         // A text key would simply be handed back by nameOf, whether or not such an entry exists,
         // so it is refused.
         if (args[0].type() == ValueType::Text) raiseTypeMismatch();
         return Value(nameOf(contentsOf(self), args[0]));
       }},
      {"Remove", kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 1, 1);
         StateContents& contents = contentsOf(self);
         contents.remove(nameOf(contents, args[0]));
         return Value();
       }},
      {"RemoveAll", kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         contentsOf(self).removeAll();
         return Value();
       }},
  };
  return table;
}

}  // namespace tavrin::platform
