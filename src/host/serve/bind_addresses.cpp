/*
 * Turns the names to listen on into a list of distinct addresses, and an endpoint into a URL. Each
 * name is resolved first; then duplicates go, and last the addresses that an unspecified one
 * already covers.
 */
#include "host/serve/bind_addresses.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "host/pagerun/host_errors.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

namespace net = boost::asio;
using net::ip::address;

std::vector<address> resolved(const std::string& name) {
  boost::system::error_code failure;
  const address literal = net::ip::make_address(name, failure);
  if (!failure) return {literal};
  // Answered without the resolver, so the result does not hang on the system's host table.
  if (platform::equalsIgnoringCase(name, "localhost")) {
    std::vector<address> loopbacks{net::ip::address_v4::loopback()};
    if (hasIpv6Loopback()) loopbacks.emplace_back(net::ip::address_v6::loopback());
    return loopbacks;
  }
  net::io_context io;
  net::ip::tcp::resolver resolver(io);
  // The empty service leaves the port at 0; only the addresses are used.
  const auto results = resolver.resolve(name, "", failure);
  if (failure || results.empty()) {
    throw UsageError("--bind needs an IP address or a host name that resolves, not '" + name + "'" +
                     (failure ? " (" + failure.message() + ")" : std::string()));
  }
  std::vector<address> addresses;
  for (const auto& result : results) addresses.push_back(result.endpoint().address());
  return addresses;
}

}  // namespace

bool hasIpv6Loopback() {
  net::io_context io;
  net::ip::udp::socket probe(io);
  boost::system::error_code failure;
  probe.open(net::ip::udp::v6(), failure);
  // Opening a socket is not enough, as IPv6 may be supported while ::1 is not configured. Port 0
  // lets the system pick a free one, so the probe cannot clash with a running server.
  if (!failure) probe.bind({net::ip::address_v6::loopback(), 0}, failure);
  return !failure;
}

std::vector<address> bindAddresses(const std::vector<std::string>& names) {
  std::vector<address> addresses;
  for (const std::string& name : names.empty() ? std::vector<std::string>{"127.0.0.1"} : names) {
    for (const address& one : resolved(name)) {
      if (std::find(addresses.begin(), addresses.end(), one) == addresses.end()) addresses.push_back(one);
    }
  }
  // A socket on an unspecified address takes the port on every address it covers: another one beside it could not bind.
  const auto has = [&](const address& wanted) {
    return std::find(addresses.begin(), addresses.end(), wanted) != addresses.end();
  };
  // Checked after all names are resolved, so a bad name still throws beside "::".
  if (has(net::ip::address_v6::any())) return {net::ip::address_v6::any()};
  if (has(net::ip::address_v4::any())) {
    std::erase_if(addresses, [](const address& one) { return one.is_v4() && !one.is_unspecified(); });
  }
  return addresses;
}

std::string openableUrl(const net::ip::tcp::endpoint& endpoint) {
  address shown = endpoint.address();
  if (shown.is_unspecified()) {
    shown = shown.is_v6() ? address(net::ip::address_v6::loopback()) : address(net::ip::address_v4::loopback());
  }
  const std::string text = shown.to_string();
  return "http://" + (shown.is_v6() ? "[" + text + "]" : text) + ":" + std::to_string(endpoint.port()) + "/";
}

}  // namespace tavrin::host::serve
