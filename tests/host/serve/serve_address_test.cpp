// Where the server listens (--bind, repeatable, names and "::"), the address
// its start line offers, and the address its access log names for a request.
#include <gtest/gtest.h>

#include "host/serve/bind_addresses.h"
#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

// The body of a GET of `target` through `address`, or the reason none came.
std::string bodyThrough(const std::string& address, unsigned short port, std::string_view target) {
  net::io_context io;
  net::ip::tcp::socket socket(io);
  boost::system::error_code failure;
  socket.connect({net::ip::make_address(address), port}, failure);
  if (failure) return "no connection: " + failure.message();
  net::write(socket, net::buffer(request("GET", target)), failure);
  boost::beast::flat_buffer buffer;
  Answer answer;
  if (!failure) http::read(socket, buffer, answer, failure);
  return failure ? "no answer: " + failure.message() : answer.body();
}

// The URL on the start line, without what follows it.
std::string firstUrl(const std::string& out) {
  const std::size_t at = out.find(" at ");
  const std::size_t end = out.find_first_of(" \n", at + 4);
  return at == std::string::npos ? out : out.substr(at + 4, end - at - 4);
}

class AddressServe : public ServeTest {
 protected:
  void SetUp() override {
    ServeTest::SetUp();
    writeFile(site / "who.asp", "<%= Request.ServerVariables(\"REMOTE_ADDR\") %>");
  }
};

TEST_F(AddressServe, ListensOnEveryAddressItIsGiven) {
  if (!hasIpv6Loopback()) GTEST_SKIP() << "this system has no IPv6 loopback";
  struct Case {
    const char* label;
    std::vector<std::string> binds;
    std::string shownHost;  // the host part of the URL the start line offers
    bool ipv4;
    bool ipv6;
  };
  const Case cases[] = {
      {"the default", {}, "127.0.0.1", true, false},
      {"localhost is both loopback addresses", {"--bind", "localhost"}, "127.0.0.1", true, true},
      {"repeated", {"--bind", "::1", "--bind", "127.0.0.1"}, "[::1]", true, true},
      {"IPv6 alone", {"--bind", "::1"}, "[::1]", false, true},
      {":: takes IPv4 too, and offers a loopback", {"--bind", "::"}, "[::1]", true, true},
      {"0.0.0.0 offers a loopback", {"--bind", "0.0.0.0"}, "127.0.0.1", true, false},
      {"0.0.0.0 covers the other IPv4 addresses",
       {"--bind", "127.0.0.1", "--bind", "0.0.0.0"},
       "127.0.0.1",
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    start(c.binds);
    const unsigned short port = server->port();
    EXPECT_EQ(firstUrl(server->out()), "http://" + c.shownHost + ":" + std::to_string(port) + "/") << server->out();
    // An IPv4 client of a socket that takes both kinds is named as IPv4, to the page as in the log.
    EXPECT_EQ(bodyThrough("127.0.0.1", port, "/who.asp").starts_with("127.0.0.1"), c.ipv4);
    EXPECT_EQ(bodyThrough("::1", port, "/who.asp") == "::1", c.ipv6);
    EXPECT_EQ(server->stop(), 0);
    EXPECT_EQ(server->err().find("::ffff:"), std::string::npos) << server->err();
  }
}

TEST_F(AddressServe, ANameThatResolvesToNothingIsRefused) {
  ServeProcess refused(folder, {site.string(), "--port", "0", "--bind", "no-such-host.invalid"});
  EXPECT_NE(refused.wait(), 0);
  EXPECT_NE(refused.err().find("--bind needs an IP address or a host name that resolves, not 'no-such-host.invalid'"),
            std::string::npos)
      << refused.err();
}

TEST_F(AddressServe, BehindTheTrustedProxyTheLogNamesTheClientThenTheProxy) {
  start({"--trust-proxy", "127.0.0.1"});
  EXPECT_EQ(server->get("/who.asp", "X-Forwarded-For: 203.0.113.7\r\n").body(), "203.0.113.7");
  EXPECT_EQ(server->get("/who.asp?direct").body(), "127.0.0.1");
  EXPECT_EQ(server->stop(), 0);
  const std::string log = server->err();
  const auto lineWith = [&](std::string_view text) {
    const std::size_t at = log.find(text);
    if (at == std::string::npos) return std::string();
    const std::size_t start = log.rfind('\n', at);
    return log.substr(start == std::string::npos ? 0 : start + 1, log.find('\n', at) - (start + 1));
  };
  EXPECT_TRUE(lineWith("\"GET /who.asp HTTP/1.1\"").starts_with("203.0.113.7 via 127.0.0.1 - - [")) << log;
  EXPECT_TRUE(lineWith("\"GET /who.asp?direct HTTP/1.1\"").starts_with("127.0.0.1 - - [")) << log;
}

}  // namespace
}  // namespace tavrin::host::serve::testing
