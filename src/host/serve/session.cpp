#include "host/serve/session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <exception>

#include "host/serve/client_origin.h"
#include "host/serve/http_date.h"
#include "host/serve/server_context.h"
#include "host/serve/status_responses.h"

namespace tavrin::host::serve {
namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

// What one read takes in while waiting for a request; a larger header grows the buffer.
constexpr std::size_t kFirstRead = 4096;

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

std::uint64_t bodyBytes(const SiteResponse& response) {
  return std::visit([](const auto& message) -> std::uint64_t { return message.payload_size().value_or(0); }, response);
}

}  // namespace

Session::Session(net::ip::tcp::socket&& socket, ServerContext& context)
    : stream_(std::move(socket)), context_(context) {
  beast::error_code ignored;
  const net::ip::tcp::endpoint peer = stream_.socket().remote_endpoint(ignored);
  const net::ip::tcp::endpoint local = stream_.socket().local_endpoint(ignored);
  connection_.peerAddress = addressText(peer.address());
  connection_.peerPort = peer.port();
  connection_.localAddress = addressText(local.address());
  connection_.localPort = local.port();
}

Session::~Session() {
  if (enrolled_) context_.release(id_);
}

void Session::start() {
  id_ = context_.enroll(shared_from_this());
  enrolled_ = true;
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->awaitRequest(); });
}

void Session::stopIfIdle() {
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    if (self->idle_) self->close();
  });
}

void Session::awaitRequest() {
  if (!context_.accepting()) return close();
  parser_.emplace();
  parser_->header_limit(context_.limits().maxHeader);
  parser_->body_limit(context_.limits().maxBody);
  // Bytes already here (a pipelined request) are a request under way.
  if (buffer_.size() > 0) return readRequest();
  // Waiting for the first byte of a next request counts against the idle timeout.
  idle_ = true;
  stream_.expires_after(context_.limits().idleTimeout);
  stream_.async_read_some(buffer_.prepare(kFirstRead),
                          [self = shared_from_this()](beast::error_code error, std::size_t count) {
                            self->buffer_.commit(count);
                            if (error) return self->answerReadFailure(error);
                            self->readRequest();
                          });
}

void Session::readRequest() {
  idle_ = false;
  headerBytes_ = 0;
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
        self->headerBytes_ += count;
        if (error) return self->answerReadFailure(error);
        if (self->headerBytes_ > self->context_.limits().maxHeader) {
          return self->answerReadFailure(http::error::header_limit);
        }
        if (!self->parser_->is_header_done()) return self->readHeader();
        if (self->parser_->is_done()) return self->answer();
        http::async_read(self->stream_, self->buffer_, *self->parser_,
                         [self](beast::error_code failure, std::size_t) { self->onRequest(failure); });
      });
}

void Session::onRequest(beast::error_code error) {
  if (error) return answerReadFailure(error);
  answer();
}

void Session::answerReadFailure(beast::error_code error) {
  idle_ = false;
  // A closed connection, a timeout or a reset: nobody to answer.
  if (error == http::error::end_of_stream || error == beast::error::timeout || error == net::error::eof ||
      error == net::error::connection_reset || error == net::error::operation_aborted) {
    return close();
  }
  record_ = {connection_.peerAddress, "-", 0, 0, {}, {}};
  started_ = Clock::now();
  http::status status = http::status::bad_request;
  if (error == http::error::header_limit) status = http::status::request_header_fields_too_large;
  if (error == http::error::body_limit) status = http::status::payload_too_large;
  StringResponse response = statusResponse(status);
  finish(response, false, false, 11);
  send(std::move(response), false);
}

void Session::answer() {
  idle_ = false;
  SiteRequest request = parser_->release();
  started_ = Clock::now();
  record_ = {connection_.peerAddress,
             std::string(request.method_string()) + " " + std::string(request.target()) + " " +
                 protocolName(request.version()),
             0,
             0,
             {},
             {}};
  const bool keepAlive = request.keep_alive() && context_.accepting();
  SiteResponse response;
  try {
    response = context_.router().respond(request, connection_);
  } catch (const std::exception&) {
    // Every failure of a page is answered by the page handler; what reaches here is the server's own.
    response = statusResponse(http::status::internal_server_error);
  }
  const ClientOrigin origin = context_.router().originOf(request, connection_);
  if (origin.address != connection_.peerAddress) {
    record_.client = origin.address;
    record_.proxy = connection_.peerAddress;
  }
  const bool head = request.method() == http::verb::head;
  std::visit([&](auto& message) { finish(message, keepAlive, head, request.version()); }, response);
  send(std::move(response), keepAlive);
}

void Session::send(SiteResponse response, bool keepAlive) {
  record_.status =
      std::visit([](const auto& message) { return static_cast<unsigned>(message.result_int()); }, response);
  record_.bytes = bodyBytes(response);
  sending_ = std::make_shared<SiteResponse>(std::move(response));
  stream_.expires_after(context_.limits().writeTimeout);
  std::visit(
      [&](auto& message) {
        http::async_write(stream_, message,
                          [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                            self->onSent(keepAlive, error);
                          });
      },
      *sending_);
}

void Session::onSent(bool keepAlive, beast::error_code error) {
  record_.duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_);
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
  stream_.async_read_some(buffer_.prepare(16 * 1024),
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                            if (error) return self->close();
                            self->drain();
                          });
}

void Session::close() {
  idle_ = false;
  stream_.close();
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
