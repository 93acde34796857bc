/*
 * Carries session and application state around each page and runs the global.asa events that go
 * with it. PageState takes the session from the store in its constructor, startSession runs the
 * start event for a new one, and finish saves or ends it, relying on what startSession recorded.
 * The destructor covers a page that did not get through finish. SiteState holds the one store and
 * the one set of events behind them all, and runs the events outside a request on a page built for
 * the purpose.
 */
#include "host/serve/page_state.h"

#include "host/pagerun/host_errors.h"
#include "host/serve/session_cookie.h"
#include "platform/automation/page_abort.h"
#include "platform/pagehost/output_sink.h"
#include "platform/pagehost/random_id.h"

namespace tavrin::host::serve {

SiteState::SiteState(StateSettings settings, std::unique_ptr<StateStore> store, GlobalAsa events, LogStream& errors)
    : settings_(std::move(settings)), store_(std::move(store)), events_(std::move(events)), errors_(errors) {}

std::shared_ptr<platform::ApplicationObject> SiteState::applicationForPage() const {
  return std::make_shared<platform::ApplicationObject>(store_->application(), settings_.scriptTimeout);
}

// The events outside a request have a Request that holds nothing and a Response that writes nowhere.
std::optional<PageRunError> SiteState::runWithoutRequest(SiteEvent event,
                                                      std::shared_ptr<platform::SessionState> session) {
  if (!events_.has(event)) return std::nullopt;
  platform::StringSink discarded;
  platform::LimitedSink limited(discarded, settings_.maxOutput);
  platform::Page page = platform::makePageForRequest(limited, {settings_.root.string(), "/global.asa"}, {});
  if (session) page.session = std::make_shared<platform::SessionObject>(std::move(session));
  page.application = applicationForPage();
  try {
    return events_.run(event, page, {std::nullopt, std::chrono::steady_clock::now() + settings_.scriptTimeout});
  } catch (const platform::PageAbort& abort) {
    // An abort that leaves the event becomes an ordinary failure, so that callers report it the
    // same way and stop can go on to the next event.
    return hostFailure(abort.what(), "/global.asa");
  }
}

void SiteState::start() {
  // The claim is made only if there is a handler, so a server without one leaves it to another
  // server on the same store.
  if (!events_.has(SiteEvent::ApplicationStart) || !store_->claimApplicationStart()) return;
  if (const std::optional<PageRunError> failure = runWithoutRequest(SiteEvent::ApplicationStart, nullptr)) {
    throw HostError("Application_OnStart failed:\n" + failure->report());
  }
}

void SiteState::endSessions(std::vector<EndedSession> ended) {
  for (EndedSession& end : ended) {
    auto session = std::make_shared<platform::SessionState>();
    session->id = end.id;
    session->values = std::move(end.session.values);
    session->timeoutMinutes = end.session.timeoutMinutes;
    // A failed handler is logged and the loop goes on, so one session cannot keep the others from
    // ending.
    if (const std::optional<PageRunError> failure = runWithoutRequest(SiteEvent::SessionEnd, std::move(session))) {
      errors_.write("tavrin-popup serve: Session_OnEnd failed:\n" + failure->report());
    }
  }
}

void SiteState::stop() {
  endSessions(store_->endAll());
  if (!store_->applicationEndsWithServer()) return;
  if (const std::optional<PageRunError> failure = runWithoutRequest(SiteEvent::ApplicationEnd, nullptr)) {
    errors_.write("tavrin-popup serve: Application_OnEnd failed:\n" + failure->report());
  }
}

SessionRequest sessionRequestOf(const platform::RequestData& request) {
  // A missing variable, or any value but exactly "on", counts as plain HTTP.
  const auto https = request.serverVariables.find("HTTPS");
  return {sessionCookieOf(request.headers), https != request.serverVariables.end() && https->second == "on"};
}

PageState::PageState(SiteState& site, platform::Page& page, const SessionRequest& request,
                     std::chrono::steady_clock::time_point deadline)
    : site_(site), session_(std::make_shared<platform::SessionState>()), request_(request) {
  std::optional<StoredSession> stored;
  if (request.cookieId) stored = site.store().acquire(*request.cookieId, deadline);
  if (stored) {
    isNew_ = false;
    // From here the store holds a lease for this page, which finish or the destructor has to give
    // back.
    open_ = true;
    session_->id = *request.cookieId;
    session_->values = std::move(stored->values);
    session_->timeoutMinutes = stored->timeoutMinutes;
  } else {
    // Never the identifier the request named: a visitor cannot choose another's session.
    session_->id = platform::randomId128();
    session_->timeoutMinutes = site.settings().sessionTimeout;
  }
  page.session = std::make_shared<platform::SessionObject>(session_);
  page.application = site.applicationForPage();
}

PageState::~PageState() {
  // A stored session still open here did not get through finish. Saving it gives the lease back,
  // so that the visitor's next page need not wait for it to expire.
  if (!open_) return;
  try {
    site_.store().save(session_->id, stored());
  } catch (const std::exception&) {
    // Only after a failure that already answered the request: the store's own lease runs out.
  }
}

StoredSession PageState::stored() const {
  StoredSession stored;
  stored.values = session_->values;
  stored.timeoutMinutes = session_->timeoutMinutes;
  return stored;
}

std::optional<PageRunError> PageState::startSession(const platform::Page& page, const PageRunOptions& options) {
  if (!isNew_ || !site_.events().has(SiteEvent::SessionStart)) return std::nullopt;
  // Set before the run, so that a new session whose start handler failed still counts as started
  // in finish.
  started_ = true;
  return site_.events().run(SiteEvent::SessionStart, page, options);
}

std::optional<std::string> PageState::finish() {
  std::optional<std::string> cookie;
  if (session_->abandoned) {
    if (open_) site_.store().remove(session_->id);
    open_ = false;
    // The end event answers a session that was stored or had its start event. A new one abandoned
    // on its first page without a start handler has neither, so it ends silently.
    if (!isNew_ || started_) site_.endSessions({{session_->id, stored()}});
    if (request_.cookieId) cookie = expiredSessionCookieHeader(request_.https);
  } else if (!isNew_ || session_->used || started_) {
    // A stored session is saved even if the page did not touch it, which with Redis renews its
    // expiry. A new one that nothing used falls past this branch and leaves neither an entry nor a
    // cookie.
    site_.store().save(session_->id, stored());
    open_ = false;
    if (isNew_) cookie = sessionCookieHeader(session_->id, request_.https);
  }
  // Sessions the store reports as ended get their end event here, on the thread of the page that
  // happens to finish.
  site_.endSessions(site_.store().takeEnded());
  return cookie;
}

}  // namespace tavrin::host::serve
