#pragma once
// The listening socket: accepts connections while the server runs and refuses
// with 503 those beyond the connection limit, and deals the others to the network
// loops in turn. When the system has no descriptor left it waits a moment before
// it tries again, rather than spin.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>

#include "host/serve/io_pool.h"
#include "host/serve/server_context.h"

namespace tavrin::host::serve {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Binds and listens on the pool's first loop; throws HostError naming the address and the system's reason.
  Listener(IoPool& loops, const boost::asio::ip::tcp::endpoint& endpoint, ServerContext& context);

  boost::asio::ip::tcp::endpoint endpoint() const;
  void start();
  // Stops accepting; connections already taken go on.
  void stop();

 private:
  void accept();
  void onAccept(boost::system::error_code error, boost::asio::ip::tcp::socket socket);

  IoPool& loops_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer backoff_;
  ServerContext& context_;
};

}  // namespace tavrin::host::serve
