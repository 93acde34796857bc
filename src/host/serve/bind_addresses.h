#pragma once
// The addresses `serve` listens on, from the names given to --bind, and the URL
// it offers for them.

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <string>
#include <vector>

namespace tavrin::host::serve {

// Whether this system can bind ::1 at all; one built or run without IPv6 cannot.
bool hasIpv6Loopback();

// Each name is an IP address or a host name; a name listens on every address it
// resolves to, and "localhost" on both loopback addresses (::1 where the system
// has IPv6). "::" takes IPv4 clients too, so beside it no other address is
// kept, nor other IPv4 addresses beside 0.0.0.0. No names: 127.0.0.1. Throws
// UsageError for a name that resolves to nothing.
std::vector<boost::asio::ip::address> bindAddresses(const std::vector<std::string>& names);

// An address one can open for `endpoint`: a loopback address for an unspecified one.
std::string openableUrl(const boost::asio::ip::tcp::endpoint& endpoint);

}  // namespace tavrin::host::serve
