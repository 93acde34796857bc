#include "host/serve/listener.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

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

}  // namespace

Listener::Listener(IoPool& pool, const tcp::endpoint& endpoint, ServerContext& context)
    : pool_(pool), acceptor_(net::make_strand(pool.first())), context_(context) {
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

void Listener::start() { accept(); }

void Listener::stop() {
  net::post(acceptor_.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
  });
}

void Listener::accept() {
  // Each connection gets its own strand: its handlers never run at the same time.
  acceptor_.async_accept(net::make_strand(pool_.next()),
                         [self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
                           if (error == net::error::operation_aborted || !self->acceptor_.is_open()) return;
                           if (!error) {
                             if (self->context_.hasRoom()) {
                               std::make_shared<Session>(std::move(socket), self->context_)->start();
                             } else {
                               refuseConnection(std::move(socket));
                             }
                           }
                           // Other failures (a connection reset before it was taken, no descriptors left) end that one
                           // connection only.
                           self->accept();
                         });
}

}  // namespace tavrin::host::serve
