/*
 * Checks that asking for one server variable agrees with building the whole collection, and pins
 * the values that come out where request headers, host-supplied variables and site defaults
 * compete. One request full of clashes feeds both tests, and the first test also runs on an empty
 * request. That test walks the collection and asks for each name singly, while the second reads
 * chosen entries from the collection alone.
 */
#include "platform/pagehost/server_variables.h"

#include <gtest/gtest.h>

namespace tavrin::platform {
namespace {

// A request that gives the lookup of one name every way to differ from the whole collection:
// repeated headers, an empty first value, a header the host overrides, host names in mixed and
// clashing letter case, a default the host replaces, and a form body.
RequestData trickyRequest() {
  RequestData request;
  request.method = "POST";
  request.queryString = "a=1&b=2";
  request.form = "x=1";
  request.headers = {{"Accept", "text/html"},  {"accept", "*/*"},       {"X-Empty", ""},
                     {"x-empty", "later"},     {"User-Agent", "sent"},  {"Accept_Language", "fr"},
                     {"Cookie", "a=1"}};
  request.serverVariables = {{"HTTP_USER_AGENT", "presented"}, {"Remote_Addr", "10.0.0.7"},
                             {"custom", "lower"},              {"CUSTOM", "upper"},
                             {"server_port", "8080"}};
  return request;
}

TEST(ServerVariables, OneByNameIsWhatTheWholeCollectionHolds) {
  const SiteLocation site{"/srv/site", "/shop/default.asp"};
  for (const RequestData& request : {trickyRequest(), RequestData{}}) {
    const auto all = serverVariablesOf(request, site);
    for (const auto& [name, value] : all) {
      // Each name is asked for as it stands and with "x" in front. The altered name is expected to
      // give an empty string, not an empty optional.
      for (const std::string& asked : {name, std::string("x") + name}) {
        std::string lower = asked;
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const std::optional<std::string> one = serverVariableNamed(request, site, lower);
        const std::string expected = asked == name ? value : "";
        // The single lookup declines these two names with an empty optional, so there is no value
        // to compare.
        if (name == "ALL_HTTP" || name == "ALL_RAW") {
          if (asked == name) {
            EXPECT_FALSE(one.has_value()) << lower;
          }
          continue;
        }
        ASSERT_TRUE(one.has_value()) << lower;
        EXPECT_EQ(*one, expected) << lower;
      }
    }
  }
}

TEST(ServerVariables, HostValuesAndSiteDefaultsMeetAsBefore) {
  const SiteLocation site{"/srv/site", "/shop/default.asp"};
  const RequestData request = trickyRequest();
  const auto all = serverVariablesOf(request, site);
  // Returns "<absent>" for a missing name, so that it can't be mistaken for an entry with an empty
  // value.
  const auto value = [&](std::string_view name) {
    for (const auto& [key, text] : all) {
      if (key == name) return text;
    }
    return std::string("<absent>");
  };
  EXPECT_EQ(value("HTTP_USER_AGENT"), "presented");
  EXPECT_EQ(value("HTTP_ACCEPT"), "text/html, */*");
  // Repeated headers are joined with ", " as for Accept, but an empty first value adds no
  // separator.
  EXPECT_EQ(value("HTTP_X_EMPTY"), "later");
  EXPECT_EQ(value("HTTP_ACCEPT_LANGUAGE"), "fr");
  EXPECT_EQ(value("CUSTOM"), "lower");  // "custom" sorts after "CUSTOM"
  EXPECT_EQ(value("SERVER_PORT"), "8080");
  // The request gives no Remote_Host, so the address from Remote_Addr stands in for it.
  EXPECT_EQ(value("REMOTE_HOST"), "10.0.0.7");
  EXPECT_EQ(value("SERVER_NAME"), "localhost");
  EXPECT_EQ(value("PATH_TRANSLATED"), "/srv/site/shop/default.asp");
  EXPECT_EQ(value("CONTENT_TYPE"), "application/x-www-form-urlencoded");
  EXPECT_EQ(value("CONTENT_LENGTH"), "3");
}

}  // namespace
}  // namespace tavrin::platform
