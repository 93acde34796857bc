#pragma once
// The key of a kept answer: every input of the request that a cacheable page
// can read, each piece with its length so that no two requests share a key.

#include <string>
#include <utility>
#include <vector>

#include "host/serve/site_response.h"

namespace tavrin::host::serve {

struct AnswerKeyInputs {
  const std::string& page;  // the page run, inside the site
  bool passesGate;          // the menu component's verdict on the user agent pages see
  std::vector<std::pair<std::string, std::string>> serverVariables;  // those the page reads, by name
};

// Method, target, Content-Type, body and Cookie headers of `request`, and `inputs`.
std::string answerKey(const SiteRequest& request, const AnswerKeyInputs& inputs);

// Whether `request` names a session: its page must run, so that the session lives on.
bool carriesSessionCookie(const SiteRequest& request);

}  // namespace tavrin::host::serve
