/*
 * Works out which address a request came from and whether it came over https, and puts addresses
 * into text. Forwarding headers count only when the peer is the configured proxy; otherwise the
 * peer's own address stands, with https false.
 */
#include "host/serve/client_origin.h"

#include <boost/asio/ip/address.hpp>

#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

ClientOrigin clientOrigin(const SiteRequest& request, const std::string& peerAddress,
                          const std::optional<std::string>& trustedProxy) {
  ClientOrigin origin{peerAddress, false};
  // The addresses are compared as text, so both must be written in the same form.
  if (!trustedProxy || peerAddress != *trustedProxy) return origin;
  // The last entry of the last line is the one the trusted proxy added; those
  // before it, on that line or on earlier ones, came from the client.
  std::string_view last;
  for (auto [line, end] = request.equal_range("X-Forwarded-For"); line != end; ++line) {
    const std::string_view list = line->value();
    const std::size_t comma = list.rfind(',');
    last = trimmed(comma == std::string_view::npos ? list : list.substr(comma + 1));
  }
  boost::system::error_code invalid;
  const boost::asio::ip::address address = boost::asio::ip::make_address(last, invalid);
  // An entry that is not an IP address leaves the peer's address in place.
  if (!last.empty() && !invalid) origin.address = address.to_string();
  if (const auto proto = request.find("X-Forwarded-Proto"); proto != request.end()) {
    origin.https = platform::equalsIgnoringCase(trimmed(proto->value()), "https");
  }
  return origin;
}

std::string addressText(const boost::asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

bool isLoopbackAddress(const std::string& address) {
  boost::system::error_code failure;
  const boost::asio::ip::address parsed = boost::asio::ip::make_address(address, failure);
  if (failure) return false;
  if (parsed.is_v6() && parsed.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, parsed.to_v6()).is_loopback();
  }
  return parsed.is_loopback();
}

}  // namespace tavrin::host::serve
