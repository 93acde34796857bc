#include "host/serve/listener.h"

#include <cerrno>

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>

#include "host/pagerun/host_errors.h"
#include "host/serve/session.h"

namespace tavrin::host::serve {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

std::string describe(const tcp::endpoint& endpoint) {
  const std::string address = endpoint.address().to_string();
  return (endpoint.address().is_v6() ? "[" + address + "]" : address) + ":" + std::to_string(endpoint.port());
}

// Failures that last until something else lets go of memory or descriptors.
// Compared as codes, not as conditions: a condition takes a virtual call into the category.
bool isShortage(const boost::system::error_code& error) {
  return error == net::error::no_descriptors || error == net::error::no_buffer_space ||
         error == net::error::no_memory || error == boost::system::error_code(ENFILE, boost::system::system_category());
}

}  // namespace

Listener::Listener(IoPool& loops, const tcp::endpoint& endpoint, ServerContext& context)
    : loops_(loops), acceptor_(loops.context()), backoff_(loops.context()), context_(context) {
  boost::system::error_code failure;
  acceptor_.open(endpoint.protocol(), failure);
  if (!failure) acceptor_.set_option(net::socket_base::reuse_address(true), failure);
  // "::" takes IPv4 clients too; any other IPv6 address only its own.
  if (!failure && endpoint.address().is_v6()) {
    acceptor_.set_option(net::ip::v6_only(!endpoint.address().is_unspecified()), failure);
  }
  if (!failure) acceptor_.bind(endpoint, failure);
  if (!failure) acceptor_.listen(net::socket_base::max_listen_connections, failure);
  if (failure) throw HostError("cannot listen on " + describe(endpoint) + ": " + failure.message());
}

tcp::endpoint Listener::endpoint() const {
  boost::system::error_code ignored;
  return acceptor_.local_endpoint(ignored);
}

void Listener::start() {
  net::post(acceptor_.get_executor(), [self = shared_from_this()] { self->accept(); });
}

void Listener::stop() {
  net::post(acceptor_.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
    self->backoff_.cancel();
  });
}

void Listener::accept() {
  // The connection lives on the next loop: all its handlers run on that loop's one thread.
  acceptor_.async_accept(net::any_io_executor(loops_.next().get_executor()),
                         [self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
                           self->onAccept(error, std::move(socket));
                         });
}

void Listener::onAccept(boost::system::error_code error, tcp::socket socket) {
  if (error == net::error::operation_aborted || !acceptor_.is_open()) return;
  if (isShortage(error)) {
    // The connection waits in the backlog meanwhile; trying again at once would only spin.
    backoff_.expires_after(context_.limits().acceptBackoff);
    backoff_.async_wait([self = shared_from_this()](boost::system::error_code waited) {
      if (!waited && self->acceptor_.is_open()) self->accept();
    });
    return;
  }
  if (!error) {
    if (context_.hasRoom()) {
      std::make_shared<Session>(std::move(socket), context_)->start();
    } else {
      refuseConnection(std::move(socket));
    }
  }
  // Other failures (a connection reset before it was taken) end that one connection only.
  accept();
}

}  // namespace tavrin::host::serve
