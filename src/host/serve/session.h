#pragma once
// One connection: requests read under limits and deadlines, answered one after
// the other (pipelined ones too), the connection kept alive while both ends want
// it. Pages run on the page workers; the connection's own handlers only read,
// route and write. An exception in any of them closes this connection alone.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "host/serve/access_log.h"
#include "host/serve/request_variables.h"
#include "host/serve/site_response.h"
#include "host/serve/site_router.h"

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
  // Closes the connection unless a page is running for it (that page ends and answers).
  void cut();

 private:
  template <class Step>
  void guarded(Step&& step);
  void awaitRequest();
  void readRequest();
  void readHeader();
  void onHeader();
  void readBody();
  void answerReadFailure(boost::beast::error_code error);
  void refuse(StringResponse response);
  void answer();
  void runPage(PageJob page, const SiteRequest& request, bool keepAlive);
  void respond(SiteResponse response, bool keepAlive, bool head, unsigned version);
  void send(SiteResponse response, bool keepAlive);
  void onSent(bool keepAlive, boost::beast::error_code error, std::size_t sent);
  void closeAfterAnswer();
  void drain();
  void close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::function<void(std::uint64_t, std::string_view, boost::beast::error_code&)> onChunkHeader_;
  ServerContext& context_;
  ConnectionInfo connection_;
  std::uint64_t id_ = 0;
  bool enrolled_ = false;
  bool idle_ = false;
  bool paging_ = false;  // a page runs for this connection's request
  std::size_t headerBytes_ = 0;
  std::size_t headerFields_ = 0;  // those after them are trailers
  std::shared_ptr<SiteResponse> sending_;
  std::uint64_t sendingHead_ = 0;  // bytes of the head of the answer being sent
  AccessRecord record_;
  std::chrono::steady_clock::time_point started_;  // the request's first byte
};

// Sends 503 to a connection beyond the limit and closes it.
void refuseConnection(boost::asio::ip::tcp::socket&& socket);

}  // namespace tavrin::host::serve
