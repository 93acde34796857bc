#pragma once
// Whether a page's answer may be kept and given again: only when the page can be
// seen, from its program alone, to depend on nothing but what the request carries
// and the files it reads. Anything the walk cannot vouch for refuses.

#include <optional>
#include <string>
#include <vector>

#include "host/script/syntax.h"

namespace tavrin::host {

struct AnswerInputs {
  std::optional<std::string> refusal;        // why the answer cannot be kept; none: it can
  std::vector<std::string> serverVariables;  // upper case, each read by a constant name
  bool createsComponent = false;             // the menu component, whose reads of the request are known
};

// What answers of `program` depend on, beyond the method, target, body and cookies of the request.
AnswerInputs answerInputsOf(const PageProgram& program);

}  // namespace tavrin::host
