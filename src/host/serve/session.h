#pragma once
// One connection: requests read under limits and deadlines, answered one after
// the other (pipelined ones too), the connection kept alive while both ends want it.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "host/serve/access_log.h"
#include "host/serve/request_variables.h"
#include "host/serve/site_response.h"

namespace tavrin::host::serve {

class ServerContext;

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(boost::asio::ip::tcp::socket&& socket, ServerContext& context);
  ~Session();

  // Counts itself in and starts reading.
  void start();
  // Closes the connection if it is waiting for a request; one in the middle of a request finishes it.
  void stopIfIdle();

 private:
  void awaitRequest();
  void readRequest();
  void readHeader();
  void onRequest(boost::beast::error_code error);
  void answerReadFailure(boost::beast::error_code error);
  void answer();
  void send(SiteResponse response, bool keepAlive);
  void onSent(bool keepAlive, boost::beast::error_code error);
  void closeAfterAnswer();
  void drain();
  void close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  ServerContext& context_;
  ConnectionInfo connection_;
  std::uint64_t id_ = 0;
  bool enrolled_ = false;
  bool idle_ = false;
  std::size_t headerBytes_ = 0;
  std::shared_ptr<SiteResponse> sending_;
  AccessRecord record_;
  std::chrono::steady_clock::time_point started_;
};

// Sends 503 to a connection beyond the limit and closes it.
void refuseConnection(boost::asio::ip::tcp::socket&& socket);

}  // namespace tavrin::host::serve
