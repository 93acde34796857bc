#pragma once
// What serve keeps across pages, as each page gets it: the visitor's session
// (named by the session cookie), the application, and global.asa's events
// around them.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/serve/global_asa.h"
#include "host/serve/log_stream.h"
#include "host/serve/state_store.h"
#include "platform/pagehost/page.h"

namespace tavrin::host::serve {

struct StateSettings {
  std::filesystem::path root;                                      // where global.asa's events run, as /global.asa
  std::int32_t sessionTimeout = platform::kDefaultSessionTimeout;  // minutes, for new sessions
  std::uint64_t maxOutput = 0;                                     // of each event
  std::chrono::steady_clock::duration scriptTimeout{};             // of each event, and of a wait for a lock
};

// The store and the events, for the life of the server; safe from any thread.
class SiteState {
 public:
  SiteState(StateSettings settings, std::unique_ptr<StateStore> store, GlobalAsa events, LogStream& errors);

  // Application_OnStart, when this server is the first of its store; a failure throws HostError with its report.
  void start();
  // Session_OnEnd for the sessions that end with the server, then Application_OnEnd if the application does.
  void stop();

  StateStore& store() { return *store_; }
  const GlobalAsa& events() const { return events_; }
  const StateSettings& settings() const { return settings_; }
  // This page's Application object.
  std::shared_ptr<platform::ApplicationObject> applicationForPage() const;
  // Session_OnEnd for each; failures go to the error log.
  void endSessions(std::vector<EndedSession> ended);

 private:
  std::optional<PageRunError> runWithoutRequest(SiteEvent event, std::shared_ptr<platform::SessionState> session);

  StateSettings settings_;
  std::unique_ptr<StateStore> store_;
  GlobalAsa events_;
  LogStream& errors_;
};

// What a request tells about its session: the identifier its cookie names, and whether it came over HTTPS.
struct SessionRequest {
  std::optional<std::string> cookieId;
  bool https = false;
};
SessionRequest sessionRequestOf(const platform::RequestData& request);

// One page's session: opened before the page, kept or ended after it.
class PageState {
 public:
  // Gives `page` the session the request names, or a new one when it names
  // none the store holds, and the application. Throws StateUnavailable.
  PageState(SiteState& site, platform::Page& page, const SessionRequest& request,
            std::chrono::steady_clock::time_point deadline);
  ~PageState();
  PageState(const PageState&) = delete;
  PageState& operator=(const PageState&) = delete;

  // Session_OnStart, for a new session, with the page's own objects.
  std::optional<PageRunError> startSession(const platform::Page& page, const PageRunOptions& options);
  // Keeps the session (a new one only when the page used it) or ends it after
  // Abandon; the Set-Cookie header the response needs, if any. Throws StateUnavailable.
  std::optional<std::string> finish();

 private:
  StoredSession stored() const;

  SiteState& site_;
  std::shared_ptr<platform::SessionState> session_;
  SessionRequest request_;
  bool isNew_ = true;
  bool open_ = false;  // the store holds the session's lease for this page
  bool started_ = false;
};

}  // namespace tavrin::host::serve
