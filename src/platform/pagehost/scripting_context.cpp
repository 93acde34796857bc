/*
 * Gives page scripts read access to the Response, Request and Server objects through one template,
 * instantiated per getter, that refuses arguments and wraps the reference the getter returns in a
 * Value.
 */
#include "platform/pagehost/scripting_context.h"

namespace tavrin::platform {
namespace {

template <const ObjectRef& (ScriptingContext::*Getter)() const>
Value contextMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 0, 0);
  return Value((static_cast<ScriptingContext&>(self).*Getter)());
}

}  // namespace

const DispatchTable& ScriptingContext::members() const {
  static const DispatchTable table{
      {"Response", kGet, &contextMember<&ScriptingContext::response>},
      {"Request", kGet, &contextMember<&ScriptingContext::request>},
      {"Server", kGet, &contextMember<&ScriptingContext::server>},
  };
  return table;
}

}  // namespace tavrin::platform
