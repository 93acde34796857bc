/*
 * Answers a script's use of its session by working on a SessionState shared with the host. Each
 * table entry goes through one helper that marks the state as used before anything else happens,
 * so even an access that then fails counts. Reading and assigning values is left to contentsItem,
 * which the Contents collection uses too, over the same state. Abandon and Timeout only record
 * what the script asked for.
 */
#include "platform/pagehost/session_object.h"

#include "platform/automation/error.h"

namespace tavrin::platform {
namespace {

// The session, marked as used: reaching any member makes a new session one to keep.
SessionState& session(Object& self) {
  SessionState& state = static_cast<SessionObject&>(self).state();
  state.used = true;
  return state;
}

// A read-only fact: setting it to the value it has is allowed, as pages do to be sure of it.
Value fact(MemberKind kind, Args args, std::string_view name, std::int32_t value) {
  if (kind == kGet || kind == kCall) {
    expectArgCount(args, 0, 0);
    return Value(value);
  }
  // The assigned value is compared after conversion to an integer: setting LCID to 1033 does
  // nothing, setting it to 1031 raises.
  expectArgCount(args, 1, 1);
  if (toInt32(args[0]) != value) {
    throw AutomationError(
        errsource::kPageHost, errnum::kNotSupported,
        "Session." + std::string(name) + " is " + std::to_string(value) + " on this page host and cannot be changed");
  }
  return Value();
}

}  // namespace

Value SessionState::get(std::string_view name) {
  const Value* value = values.find(name);
  return value != nullptr ? *value : Value();
}

std::vector<std::string> SessionState::names() {
  std::vector<std::string> names;
  names.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) names.push_back(values.nameAt(i));
  return names;
}

// The collection gets the same state pointer, so a value set through Session is seen through
// Contents at once.
SessionObject::SessionObject(std::shared_ptr<SessionState> state)
    : state_(std::move(state)), contents_(std::make_shared<ContentsCollection>(state_)) {}

std::vector<Value> SessionObject::enumerate() const {
  // For Each does not go through the dispatch table, so the mark has to be set here.
  state_->used = true;
  return contents_->enumerate();
}

const DispatchTable& SessionObject::members() const {
  static const DispatchTable table{
      {"Item", kGet | kCall | kPut | kPutRef,
       [](Object& self, MemberKind kind, Args args) { return contentsItem(session(self), kind, args); }},
      {"Contents", kGet | kCall | kPut | kPutRef,
       [](Object& self, MemberKind kind, Args args) {
         SessionState& state = session(self);
         // Without a key the collection itself is returned; with one, `Contents(key)` acts like
         // `Item(key)`. An assignment always goes on to contentsItem, which demands both key and
         // value.
         if ((kind == kGet || kind == kCall) && (args.empty() || args[0].isMissing())) {
           return Value(static_cast<SessionObject&>(self).contents());
         }
         return contentsItem(state, kind, args);
       }},
      {"SessionID", kGet,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         return Value(session(self).id);
       }},
      {"Timeout", kGet | kPut,
       [](Object& self, MemberKind kind, Args args) {
         SessionState& state = session(self);
         if (kind == kGet) {
           expectArgCount(args, 0, 0);
           return Value(state.timeoutMinutes);
         }
         expectArgCount(args, 1, 1);
         const std::int32_t minutes = toInt32(args[0]);
         // Checked before the state is touched, so a refused value such as 0 or 1441 leaves the
         // old timeout in place.
         if (minutes < 1 || minutes > kMaxSessionTimeout) raiseInvalidProcedureCall();
         state.timeoutMinutes = minutes;
         return Value();
       }},
      {"Abandon", kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         // Only a flag: the values stay, and the rest of the page can still read and set them.
         session(self).abandoned = true;
         return Value();
       }},
      {"CodePage", kGet | kPut,
       [](Object& self, MemberKind kind, Args args) {
         // Called only to mark the session as used; the result is not needed.
         session(self);
         return fact(kind, args, "CodePage", kSessionCodePage);
       }},
      {"LCID", kGet | kPut,
       [](Object& self, MemberKind kind, Args args) {
         session(self);
         return fact(kind, args, "LCID", kSessionLcid);
       }},
  };
  return table;
}

}  // namespace tavrin::platform
