/*
 * Answers a request for an open file in stages: settle on one version of the file, derive its
 * validators, test the conditions, then pick the range and build the body. Small files for GET are
 * read into memory, while larger ones and HEAD only get an identity that held still. Everything
 * after that uses this identity, so that tag, date, size and range describe the same version.
 */
#include "host/serve/static_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

#include "host/serve/byte_range.h"
#include "host/serve/content_types.h"
#include "host/serve/http_date.h"
#include "host/serve/status_responses.h"
#include "platform/files/file_identity.h"
#include "platform/files/whole_file.h"

namespace tavrin::host::serve {
namespace {

// Files up to this size are read whole, as one version, before their answer starts; larger ones are sent as they
// are read, and cut short should they change meanwhile.
constexpr off_t kReadWholeUpTo = 1024 * 1024;

// From the size and the time of the last change only: the file's inode would tell a client about the disk.
std::string entityTag(const platform::FileIdentity& identity) {
  char text[64];
  // The nanoseconds are padded to nine digits so that they cannot run into the seconds: unpadded,
  // 1 s + 16 ns and 17 s + 0 ns would both give 110. A size of 4096 changed at 1 s + 10 ns gives
  // "1000-100000000a".
  const int length = std::snprintf(text, sizeof text, "\"%llx-%llx%09llx\"",
                                   static_cast<unsigned long long>(identity.size),
                                   static_cast<unsigned long long>(identity.modifiedNanoseconds / 1'000'000'000),
                                   static_cast<unsigned long long>(identity.modifiedNanoseconds % 1'000'000'000));
  return std::string(text, static_cast<std::size_t>(length));
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// If-None-Match compares weakly: a "W/" prefix does not matter for GET and HEAD.
bool matchesAnyTag(std::string_view list, std::string_view tag) {
  while (!list.empty()) {
    // Splitting at commas cannot cut a tag of this server, which holds only hex digits and a dash
    // between its quotes.
    const std::size_t comma = list.find(',');
    std::string_view candidate = trimmed(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (candidate.starts_with("W/")) candidate.remove_prefix(2);
    if (candidate == "*" || candidate == tag) return true;
  }
  return false;
}

bool notModified(const SiteRequest& request, const std::string& tag, std::time_t modified) {
  if (const auto noneMatch = request.find(http::field::if_none_match); noneMatch != request.end()) {
    // If-None-Match decides alone when present; If-Modified-Since is then ignored, even if no tag
    // matches.
    return matchesAnyTag(noneMatch->value(), tag);
  }
  if (const auto since = request.find(http::field::if_modified_since); since != request.end()) {
    const std::optional<std::time_t> date = parseHttpDate(since->value());
    // Both sides are whole seconds: a file changed at 10.7 s is announced as 10, and a client
    // sending 10 back gets a match. A date that cannot be parsed counts as modified.
    return date && modified <= *date;
  }
  return false;
}

// A range is honoured only while the client's copy is the current one (If-Range).
RangeRequest requestedRange(const SiteRequest& request, const std::string& tag, const std::string& lastModified,
                            std::uint64_t size) {
  const auto range = request.find(http::field::range);
  // An empty RangeRequest leads to the whole file.
  if (range == request.end()) return {};
  if (const auto ifRange = request.find(http::field::if_range); ifRange != request.end()) {
    const std::string_view validator = trimmed(ifRange->value());
    // The comparison is exact: a "W/" tag, or the same date written in another form, does not
    // match and gets the whole file.
    if (validator != tag && validator != lastModified) return {};
  }
  return parseRange(range->value(), size);
}

}  // namespace

SiteResponse serveStaticFile(const SiteRequest& request, platform::FileDescriptor file, std::string_view name) {
  struct stat info {};
  if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return statusResponse(http::status::not_found);
  }
  const bool head = request.method() == http::verb::head;
  std::optional<std::string> whole;
  platform::FileIdentity identity;
  // The size from fstat only chooses the path; the identity used later comes from the read itself.
  // HEAD takes the other path because it needs no bytes.
  if (info.st_size <= kReadWholeUpTo && !head) {
    platform::WholeFile read = platform::readWholeFile(file.get());
    if (read.error == platform::fileChangingError()) return busyResponse();
    if (read.error) return statusResponse(http::status::not_found);
    identity = read.identity;
    whole = std::move(read.bytes);
  } else {
    for (int attempt = 0;; ++attempt) {
      // The first attempt runs without a pause, and later ones wait before looking again. After
      // kWholeFileAttempts the client is told to retry, so a file under constant change cannot
      // hold the request for ever.
      if (attempt == platform::kWholeFileAttempts) return busyResponse();
      if (attempt > 0) platform::pauseBeforeRereading(attempt);
      // Taken afresh on each attempt, since the identity from before the change would not hold
      // still either.
      if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return statusResponse(http::status::not_found);
      identity = platform::identityOf(info);
      // Sent only as a version that holds still; a change during the send cuts it short (see FileRangeBody).
      if (platform::heldStill(file.get(), identity)) break;
    }
  }

  const std::string tag = entityTag(identity);
  const std::time_t modified = static_cast<std::time_t>(identity.modifiedNanoseconds / 1'000'000'000);
  const std::string lastModified = formatHttpDate(modified);
  const auto size = static_cast<std::uint64_t>(identity.size);
  const auto describe = [&](auto& response) {
    response.set(http::field::etag, tag);
    response.set(http::field::last_modified, lastModified);
    response.set(http::field::accept_ranges, "bytes");
  };
  // Comes before the range, so a client whose copy is current gets 304 even if it asked for a
  // part.
  if (notModified(request, tag, modified)) {
    StringResponse unchanged{http::status::not_modified, 11};
    describe(unchanged);
    return unchanged;
  }

  const RangeRequest range = requestedRange(request, tag, lastModified, size);
  if (range.kind == RangeRequest::Kind::Unsatisfiable) {
    StringResponse refused = statusResponse(http::status::range_not_satisfiable);
    refused.set(http::field::content_range, "bytes */" + std::to_string(size));
    return refused;
  }
  ByteRange sent{0, size};
  // Also sets `sent`, so it must run before the body is cut or its offset and length are filled
  // in. A part starting at 100 with length 50 of 1000 bytes gives "bytes 100-149/1000".
  const auto answer = [&](auto& response) {
    describe(response);
    if (range.kind == RangeRequest::Kind::Partial) {
      sent = range.range;
      response.result(http::status::partial_content);
      response.set(http::field::content_range, "bytes " + std::to_string(sent.first) + "-" +
                                                   std::to_string(sent.first + sent.length - 1) + "/" +
                                                   std::to_string(size));
    }
    // Only the last path segment decides the type, so a dot in a folder name has no influence.
    const std::size_t slash = name.rfind('/');
    response.set(http::field::content_type,
                 contentTypeFor(slash == std::string_view::npos ? name : name.substr(slash + 1)));
    response.content_length(sent.length);
  };
  if (whole) {
    StringResponse response{http::status::ok, 11};
    answer(response);
    response.body() = whole->substr(static_cast<std::size_t>(sent.first), static_cast<std::size_t>(sent.length));
    return response;
  }
  FileResponse response{http::status::ok, 11};
  answer(response);
  response.body().file.native_handle(file.release());  // owned by the body from here on
  response.body().identity = identity;
  response.body().offset = sent.first;
  // For HEAD the body stays empty, while the Content-Length set by answer() still tells the size a
  // GET would send.
  response.body().length = head ? 0 : sent.length;
  return response;
}

}  // namespace tavrin::host::serve
