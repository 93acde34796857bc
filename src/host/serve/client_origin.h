#pragma once
// Who sent a request: the peer of the connection, or, behind a trusted proxy,
// the client the proxy names in its forwarding headers.

#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>

#include "host/serve/site_response.h"

namespace tavrin::host::serve {

struct ClientOrigin {
  std::string address;
  bool https = false;
};

// X-Forwarded-For and X-Forwarded-Proto count only when `peerAddress` is `trustedProxy`;
// from anyone else they could be forged.
ClientOrigin clientOrigin(const SiteRequest& request, const std::string& peerAddress,
                          const std::optional<std::string>& trustedProxy);

// An address as text; an IPv4 client of a socket that takes both kinds in its IPv4 form (127.0.0.1, not
// ::ffff:127.0.0.1), as it is written to --trust-proxy and logs.
std::string addressText(const boost::asio::ip::address& address);

// 127.0.0.0/8, ::1, or an IPv4 loopback address in IPv6 form; false for text that is no address.
bool isLoopbackAddress(const std::string& address);

}  // namespace tavrin::host::serve
