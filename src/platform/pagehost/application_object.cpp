/*
 * Keeps one set of named values behind a mutex and lets a page reserve the right to change them. A
 * script call enters through the dispatch table and reaches PageView, which adds the page's token
 * and a new deadline before passing it to the shared ApplicationState. There holder_ stores the
 * token of the page that has the lock: writes and lock wait until it is empty or their own, reads
 * do not. The mutex covers single calls, while holder_ stays set between calls until unlock.
 */
#include "platform/pagehost/application_object.h"

#include "platform/automation/error.h"
#include "platform/pagehost/random_id.h"

namespace tavrin::platform {

void raiseApplicationLockTimeout() {
  throw AutomationError(errsource::kPageHost, errnum::kStateUnavailable,
                        "another page held Application.Lock for longer than this page may wait");
}

// The caller must already hold mutex_ through guard. The wait gives it up while sleeping and has
// it back whenever holder_ is tested, so the caller's change follows the test with no gap. The
// test also runs before any sleep, so a page that finds the lock free or its own goes on even when
// deadline has passed.
void MemoryApplicationState::awaitTurn(std::unique_lock<std::mutex>& guard, const std::string& page,
                                       Deadline deadline) {
  if (!released_.wait_until(guard, deadline, [&] { return holder_.empty() || holder_ == page; })) {
    raiseApplicationLockTimeout();
  }
}

// Takes no page token and does not look at holder_, so a page can read while another is between
// Lock and Unlock and see only part of its changes. The copy is made while the mutex is held; an
// unknown name gives a default Value.
Value MemoryApplicationState::get(std::string_view name) {
  const std::lock_guard guard(mutex_);
  const Value* value = values_.find(name);
  return value != nullptr ? *value : Value();
}

void MemoryApplicationState::set(const std::string& page, std::string_view name, Value value, Deadline deadline) {
  std::unique_lock guard(mutex_);
  awaitTurn(guard, page, deadline);
  // Reached only once the wait succeeded: a timeout throws above and leaves the old value in
  // place.
  values_.set(name, std::move(value));
}

void MemoryApplicationState::remove(const std::string& page, std::string_view name, Deadline deadline) {
  std::unique_lock guard(mutex_);
  awaitTurn(guard, page, deadline);
  values_.remove(name);
}

void MemoryApplicationState::removeAll(const std::string& page, Deadline deadline) {
  std::unique_lock guard(mutex_);
  awaitTurn(guard, page, deadline);
  values_.clear();
}

// A snapshot: another page may add or remove names as soon as it is returned.
std::vector<std::string> MemoryApplicationState::names() {
  const std::lock_guard guard(mutex_);
  std::vector<std::string> names;
  names.reserve(values_.size());
  for (std::size_t i = 0; i < values_.size(); ++i) names.push_back(values_.nameAt(i));
  return names;
}

// Locks are not counted. A page that already holds the lock passes the wait at once and stores the
// same token again, so two calls of lock are undone by one unlock.
void MemoryApplicationState::lock(const std::string& page, Deadline deadline) {
  std::unique_lock guard(mutex_);
  awaitTurn(guard, page, deadline);
  holder_ = page;
}

void MemoryApplicationState::unlock(const std::string& page) {
  {
    const std::lock_guard guard(mutex_);
    // A page that does not hold the lock changes nothing here, which lets endPage call this
    // whether or not the page ever locked.
    if (holder_ != page) return;
    holder_.clear();
  }
  // Wakes every waiter, since several may be able to go on: a waiting write does not take the lock
  // and wakes nobody after it. Done outside the block so that woken threads do not run straight
  // into the held mutex.
  released_.notify_all();
}

// The application's values as one page reaches them: its writes under its own token.
class ApplicationObject::PageView final : public StateContents {
 public:
  // The token is drawn once per view, so that every call of this page matches the holder_ its own
  // lock stored.
  PageView(std::shared_ptr<ApplicationState> state, std::chrono::steady_clock::duration lockWait)
      : state_(std::move(state)), page_(randomId128()), lockWait_(lockWait) {}
  std::string_view owner() const override { return "Application"; }
  Value get(std::string_view name) override { return state_->get(name); }
  void set(std::string_view name, Value value) override { state_->set(page_, name, std::move(value), deadline()); }
  void remove(std::string_view name) override { state_->remove(page_, name, deadline()); }
  void removeAll() override { state_->removeAll(page_, deadline()); }
  std::vector<std::string> names() override { return state_->names(); }
  void lock() { state_->lock(page_, deadline()); }
  void unlock() { state_->unlock(page_); }

 private:
  // Counted anew for each call, so lockWait_ bounds one wait and not the page's total: with 90
  // seconds, a write that waited 60 leaves the next one its full 90.
  ApplicationState::Deadline deadline() const { return std::chrono::steady_clock::now() + lockWait_; }

  std::shared_ptr<ApplicationState> state_;
  std::string page_;
  std::chrono::steady_clock::duration lockWait_;
};

ApplicationObject::ApplicationObject(std::shared_ptr<ApplicationState> state,
                                     std::chrono::steady_clock::duration lockWait)
    : view_(std::make_shared<PageView>(std::move(state), lockWait)),
      contents_(std::make_shared<ContentsCollection>(view_)) {}

// Covers a host that never called endPage; after an earlier call the token no longer matches and
// nothing happens.
ApplicationObject::~ApplicationObject() { endPage(); }

StateContents& ApplicationObject::contents() const { return *view_; }

void ApplicationObject::lock() { view_->lock(); }

void ApplicationObject::unlock() { view_->unlock(); }

void ApplicationObject::endPage() {
  try {
    view_->unlock();
  } catch (const std::exception&) {
    // A shared store that cannot be reached lets the lock lapse on its own.
  }
}

std::vector<Value> ApplicationObject::enumerate() const { return contents_->enumerate(); }

// One table serves every ApplicationObject, so the handlers capture nothing and reach their object
// through self.
const DispatchTable& ApplicationObject::members() const {
  static const DispatchTable table{
      {"Item", kGet | kCall | kPut | kPutRef,
       [](Object& self, MemberKind kind, Args args) {
         return contentsItem(static_cast<ApplicationObject&>(self).contents(), kind, args);
       }},
      {"Contents", kGet | kCall | kPut | kPutRef,
       [](Object& self, MemberKind kind, Args args) {
         auto& application = static_cast<ApplicationObject&>(self);
         // Only a read without a name yields the collection itself; assignments go on to
         // contentsItem even when no name is given.
         if ((kind == kGet || kind == kCall) && (args.empty() || args[0].isMissing())) {
           return Value(application.contents_);
         }
         return contentsItem(application.contents(), kind, args);
       }},
      {"Lock", kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         static_cast<ApplicationObject&>(self).lock();
         return Value();
       }},
      {"Unlock", kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         static_cast<ApplicationObject&>(self).unlock();
         return Value();
       }},
  };
  return table;
}

}  // namespace tavrin::platform
