#include "host/serve/session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <exception>

#include "host/serve/client_origin.h"
#include "host/serve/http_date.h"
#include "host/serve/request_framing.h"
#include "host/serve/server_context.h"
#include "host/serve/status_responses.h"

namespace tavrin::host::serve {
namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

// What one read takes in while waiting for a request; a larger header grows the buffer.
constexpr std::size_t kFirstRead = 4096;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

std::string protocolName(unsigned version) { return version == 10 ? "HTTP/1.0" : "HTTP/1.1"; }

// Headers every answer carries, and HEAD's rule: the length of the body, not the body.
template <class Response>
void finish(Response& response, bool keepAlive, bool head, unsigned version) {
  response.version(version);
  response.set(http::field::date, currentHttpDate());
  response.set(http::field::server, "tavrin-popup");
  response.keep_alive(keepAlive);
  if constexpr (std::is_same_v<Response, StringResponse>) {
    if (head) response.body().clear();
  }
}

// The bytes of the status line and the fields as the serializer writes them.
template <class Response>
std::uint64_t headBytes(const Response& response) {
  std::uint64_t bytes = std::string_view("HTTP/1.1 200 \r\n").size() + response.reason().size();
  for (const auto& field : response) bytes += field.name_string().size() + 2 + field.value().size() + 2;
  return bytes + 2;
}

std::uint64_t bodyBytes(const SiteResponse& response) {
  return std::visit([](const auto& message) -> std::uint64_t { return message.payload_size().value_or(0); }, response);
}

}  // namespace

Session::Session(net::ip::tcp::socket&& socket, ServerContext& context)
    : stream_(std::move(socket)), buffer_(context.limits().maxBuffer()), context_(context) {
  beast::error_code ignored;
  const net::ip::tcp::endpoint peer = stream_.socket().remote_endpoint(ignored);
  const net::ip::tcp::endpoint local = stream_.socket().local_endpoint(ignored);
  connection_.peerAddress = addressText(peer.address());
  connection_.peerPort = peer.port();
  connection_.localAddress = addressText(local.address());
  connection_.localPort = local.port();
  // Chunk extensions mean nothing here; unbounded, they would be a way to fill the buffer.
  onChunkHeader_ = [limit = context.limits().maxChunkExtension](std::uint64_t, std::string_view extensions,
                                                                beast::error_code& error) {
    if (extensions.size() > limit) error = http::error::bad_chunk_extension;
  };
}

Session::~Session() {
  if (enrolled_) context_.release(id_);
}

template <class Step>
void Session::guarded(Step&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    context_.errors().write("tavrin-popup serve: a connection from " + connection_.peerAddress +
                            " was closed after a fault: " + error.what() + "\n");
    close();
  }
}

void Session::start() {
  id_ = context_.enroll(shared_from_this());
  enrolled_ = true;
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->guarded([&] { self->awaitRequest(); }); });
}

void Session::stopIfIdle() {
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    if (self->idle_) self->close();
  });
}

void Session::cut() {
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    if (!self->paging_) self->close();
  });
}

void Session::awaitRequest() {
  if (!context_.accepting()) return close();
  parser_.emplace();
  parser_->header_limit(context_.limits().maxHeader);
  parser_->body_limit(context_.limits().maxBody);
  parser_->on_chunk_header(onChunkHeader_);
  // Bytes already here (a pipelined request) are a request under way.
  if (buffer_.size() > 0) return readRequest();
  // Waiting for the first byte of a next request counts against the idle timeout.
  idle_ = true;
  stream_.expires_after(context_.limits().idleTimeout);
  stream_.async_read_some(buffer_.prepare(kFirstRead),
                          [self = shared_from_this()](beast::error_code error, std::size_t count) {
                            self->guarded([&] {
                              self->buffer_.commit(count);
                              if (error) return self->answerReadFailure(error);
                              self->readRequest();
                            });
                          });
}

void Session::readRequest() {
  idle_ = false;
  headerBytes_ = 0;
  started_ = Clock::now();
  // The whole request, from its first byte, must arrive within the request timeout.
  stream_.expires_after(context_.limits().requestTimeout);
  readHeader();
}

void Session::readHeader() {
  // Read piece by piece and counted here: the parser takes in the fields it has
  // whole and applies its header limit to the rest only, so a header sent in
  // pieces would pass it.
  http::async_read_some(
      stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t count) {
        self->guarded([&] {
          self->headerBytes_ += count;
          if (error) return self->answerReadFailure(error);
          if (self->headerBytes_ > self->context_.limits().maxHeader) {
            return self->answerReadFailure(http::error::header_limit);
          }
          if (!self->parser_->is_header_done()) return self->readHeader();
          self->onHeader();
        });
      });
}

void Session::onHeader() {
  const auto& header = parser_->get().base();
  headerFields_ = static_cast<std::size_t>(std::distance(header.begin(), header.end()));
  if (const std::optional<FramingRefusal> refusal = refuseFraming(header, parser_->chunked())) {
    return refuse(statusResponse(refusal->status, refusal->detail));
  }
  if (parser_->is_done()) return answer();
  if (!expectsContinue(header)) return readBody();
  net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                   [self = shared_from_this()](beast::error_code error, std::size_t) {
                     self->guarded([&] {
                       if (error) return self->close();
                       self->readBody();
                     });
                   });
}

void Session::readBody() {
  http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
    self->guarded([&] {
      if (error) return self->answerReadFailure(error);
      self->answer();
    });
  });
}

void Session::answerReadFailure(beast::error_code error) {
  idle_ = false;
  // A closed connection, a timeout or a reset: nobody to answer.
  if (error == http::error::end_of_stream || error == beast::error::timeout || error == net::error::eof ||
      error == net::error::connection_reset || error == net::error::operation_aborted) {
    return close();
  }
  http::status status = http::status::bad_request;
  // The buffer holds a whole header, chunk-size line or trailer section: one that
  // does not fit is a header (or a line of one) too large.
  if (error == http::error::header_limit || error == http::error::buffer_overflow) {
    status = http::status::request_header_fields_too_large;
  }
  if (error == http::error::body_limit) status = http::status::payload_too_large;
  refuse(statusResponse(status));
}

void Session::refuse(StringResponse response) {
  if (!parser_->is_header_done()) {
    started_ = Clock::now();
    record_ = {connection_.peerAddress, "-", 0, 0, {}, {}};
  } else {
    const auto& header = parser_->get();
    record_ = {connection_.peerAddress,
               std::string(header.method_string()) + " " + std::string(header.target()) + " " +
                   protocolName(header.version()),
               0, 0, {}, {}};
  }
  finish(response, false, false, 11);
  send(std::move(response), false);
}

void Session::answer() {
  idle_ = false;
  SiteRequest request = parser_->release();
  // Trailers are merged into the fields by the parser; nothing here reads them, and a
  // field that arrives after the body must not pass for one of the header.
  for (auto field = std::next(request.begin(), static_cast<std::ptrdiff_t>(headerFields_)); field != request.end();) {
    field = request.erase(field);
  }
  record_ = {connection_.peerAddress,
             std::string(request.method_string()) + " " + std::string(request.target()) + " " +
                 protocolName(request.version()),
             0, 0, {}, {}};
  const bool keepAlive = request.keep_alive() && context_.accepting();
  Routed routed;
  try {
    routed = context_.router().respond(request, connection_);
  } catch (const std::exception&) {
    // Every failure of a page is answered by the page handler; what reaches here is the server's own.
    routed.response = statusResponse(http::status::internal_server_error);
  }
  const ClientOrigin origin = context_.router().originOf(request, connection_);
  if (origin.address != connection_.peerAddress) {
    record_.client = origin.address;
    record_.proxy = connection_.peerAddress;
  }
  if (routed.page) return runPage(std::move(routed.page), request, keepAlive);
  record_.fromAnswerCache = routed.fromAnswerCache;
  respond(std::move(routed.response), keepAlive, request.method() == http::verb::head, request.version());
}

void Session::runPage(PageJob page, const SiteRequest& request, bool keepAlive) {
  const bool head = request.method() == http::verb::head;
  const unsigned version = request.version();
  // The page's time is its own limit's; the connection waits without a deadline meanwhile.
  stream_.expires_never();
  paging_ = true;
  // The answer comes back to this connection's own loop, the only thread that touches it.
  const bool taken = context_.workers().submit([self = shared_from_this(), page = std::move(page), keepAlive, head,
                                                version]() mutable {
    SiteResponse response;
    try {
      response = page();
    } catch (...) {
      response = statusResponse(http::status::internal_server_error);
    }
    net::post(self->stream_.get_executor(), [self, response = std::move(response), keepAlive, head, version]() mutable {
      self->guarded([&] {
        self->paging_ = false;
        self->respond(std::move(response), keepAlive && self->context_.accepting(), head, version);
      });
    });
  });
  if (taken) return;
  paging_ = false;
  StringResponse busy =
      statusResponse(http::status::service_unavailable, "Every page worker is busy; try again in a moment.");
  busy.set(http::field::retry_after, std::to_string(context_.limits().retryAfter.count()));
  respond(std::move(busy), keepAlive, head, version);
}

void Session::respond(SiteResponse response, bool keepAlive, bool head, unsigned version) {
  std::visit([&](auto& message) { finish(message, keepAlive, head, version); }, response);
  send(std::move(response), keepAlive);
}

void Session::send(SiteResponse response, bool keepAlive) {
  record_.status =
      std::visit([](const auto& message) { return static_cast<unsigned>(message.result_int()); }, response);
  record_.bytes = bodyBytes(response);
  sendingHead_ = std::visit([](const auto& message) { return headBytes(message); }, response);
  sending_ = std::make_shared<SiteResponse>(std::move(response));
  stream_.expires_after(context_.limits().writeTimeout);
  std::visit(
      [&](auto& message) {
        http::async_write(stream_, message,
                          [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t sent) {
                            self->guarded([&] { self->onSent(keepAlive, error, sent); });
                          });
      },
      *sending_);
}

void Session::onSent(bool keepAlive, beast::error_code error, std::size_t sent) {
  record_.duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_);
  // What reached the client, not what was meant: a client gone half-way got less.
  record_.bytes = std::min<std::uint64_t>(record_.bytes, sent > sendingHead_ ? sent - sendingHead_ : 0);
  context_.accessLog().write(formatAccessLine(record_, std::time(nullptr)));
  sending_.reset();
  // A client gone away ends its connection; nothing more is sent to it.
  if (error) return close();
  if (!keepAlive) return closeAfterAnswer();
  awaitRequest();
}

void Session::closeAfterAnswer() {
  // What the client still sends (the rest of a refused body) is read and dropped
  // for a moment: closing with unread bytes would reset the connection and could
  // destroy the answer before the client reads it.
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  stream_.expires_after(std::chrono::seconds(2));
  drain();
}

void Session::drain() {
  buffer_.clear();
  stream_.async_read_some(buffer_.prepare(kFirstRead), [self = shared_from_this()](beast::error_code error, std::size_t) {
    if (error) return self->close();
    self->drain();
  });
}

void Session::close() {
  idle_ = false;
  beast::error_code ignored;
  stream_.socket().close(ignored);
}

void refuseConnection(net::ip::tcp::socket&& socket) {
  auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
  auto response = std::make_shared<StringResponse>(
      statusResponse(http::status::service_unavailable, "The server has no room for another connection."));
  finish(*response, false, false, 11);
  stream->expires_after(std::chrono::seconds(1));
  http::async_write(*stream, *response, [stream, response](beast::error_code, std::size_t) {
    beast::error_code ignored;
    stream->socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    stream->close();
  });
}

}  // namespace tavrin::host::serve
