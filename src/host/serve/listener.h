#pragma once
// The listening socket: accepts connections while the server runs, each on the
// pool's next loop, and refuses with 503 those beyond the connection limit.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>

#include "host/serve/io_pool.h"
#include "host/serve/server_context.h"

namespace tavrin::host::serve {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Binds and listens; throws HostError naming the address and the system's reason.
  Listener(IoPool& pool, const boost::asio::ip::tcp::endpoint& endpoint, ServerContext& context);

  boost::asio::ip::tcp::endpoint endpoint() const;
  void start();
  // Stops accepting; connections already taken go on.
  void stop();

 private:
  void accept();

  IoPool& pool_;
  boost::asio::ip::tcp::acceptor acceptor_;
  ServerContext& context_;
};

}  // namespace tavrin::host::serve
