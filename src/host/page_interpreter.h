#pragma once
// Running a parsed page against the page host objects.

#include <optional>
#include <string>
#include <unordered_map>

#include "host/page_syntax.h"
#include "host/script_error.h"
#include "platform/page_host.h"

namespace tavrin::host {

class PageInterpreter {
 public:
  // `Response`, `Request`, `Server` and `ScriptingContext` are variables from the start.
  explicit PageInterpreter(const platform::Page& page);

  // Runs the statements in order; the first error stops the page and is returned.
  std::optional<PageFailure> run(const PageProgram& program);

 private:
  void execute(const Statement& statement);
  platform::Value evaluate(const Expression& expression);
  platform::Value invokeMember(const MemberCall& call, unsigned kinds);
  platform::Value variable(const std::string& name) const;

  platform::Response& response_;
  std::unordered_map<std::string, platform::Value> variables_;  // lower-case names
};

// Runs the page, then ends it (OnEndPage of every object the server created),
// also after an error or an abort (which then passes on). The first failure is returned.
std::optional<PageFailure> servePage(const PageProgram& program, const platform::Page& page);

}  // namespace tavrin::host
