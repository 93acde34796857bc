#pragma once
// The context an object created for a page receives in OnStartPage.

#include <utility>

#include "platform/automation/object.h"

namespace tavrin::platform {

// The context handed to OnStartPage: `Response`, `Request`, `Server`.
class ScriptingContext final : public Object {
 public:
  ScriptingContext(ObjectRef response, ObjectRef request, ObjectRef server)
      : response_(std::move(response)), request_(std::move(request)), server_(std::move(server)) {}
  const DispatchTable& members() const override;

  const ObjectRef& response() const { return response_; }
  const ObjectRef& request() const { return request_; }
  const ObjectRef& server() const { return server_; }

 private:
  ObjectRef response_, request_, server_;
};

}  // namespace tavrin::platform
