// The intrinsic objects as a page uses them: Request's cookies and server
// variables, Response's head members and buffer, Server's error, time and
// paths, and the file-system object's text streams inside the site root.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/automation/page_abort.h"
#include "support/page_run.h"
#include "support/scratch_folder.h"

namespace tavrin::host::testing {
namespace {

// A page's output and the head it sent.
struct ServedPage {
  PageOutcome outcome;
  platform::ResponseHead head;
  std::string serverError;  // what Server.GetLastError holds after the page
};

// Builds and runs the page step by step because the tests need the response head as well as the
// output. The default location puts the page in the /shop folder, so relative paths and the path
// variables have something to show. The request is taken by value, which lets a caller reuse one
// request over many runs.
ServedPage serveWithHead(std::string_view text, platform::RequestData request = {},
                         const PageLocation& location = {"/srv/site", "/shop/cart.asp", "", {}}) {
  platform::StringSink sink;
  // The page gets the same root and virtual path that the parser gets below, so Server.MapPath and
  // the location in an error report agree.
  const platform::Page page =
      platform::makePageForRequest(sink, {location.documentRoot, location.virtualPath}, std::move(request));
  const PageParseResult parsed = parsePage(text, location);
  // ASSERT_TRUE would not compile here, since it returns without a value and this function returns
  // a ServedPage.
  EXPECT_TRUE(parsed);
  ServedPage served;
  const std::optional<PageRunError> failure = runPage(parsed, page, {fixedNow(), std::nullopt});
  // Taken whether or not the run failed, so a test can see what the page wrote before its error.
  served.outcome.output = sink.text();
  // The error stays an empty text when the run reports none, and the tests compare it with "" for
  // that reason.
  if (failure) served.outcome.error = describeFailure(*failure);
  served.head = page.response->head();
  return served;
}

// Turns the head into plain lines in the order it holds them, so that one comparison checks names,
// values and order together.
std::vector<std::string> headerLines(const platform::ResponseHead& head) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : head.headers) lines.push_back(name + ": " + value);
  return lines;
}

TEST(PageHostObjects, RequestCookiesWithAndWithoutKeys) {
  platform::RequestData request;
  // The cookies arrive in two headers, and theme occurs in both: the first value, dark, wins and
  // the name counts once, which leaves four names. In prefs, the first = ends the cookie's name
  // and the rest, lang=fr&size=12, is split again into keys.
  request.headers = {{"Cookie", "theme=dark; prefs=lang=fr&size=12; name=Ann%20B"}, {"Cookie", "theme=light; Empty="}};
  struct Case {
    const char* label;
    const char* page;
    const char* expected;
  };
  // A missing cookie reads as an empty text and not as Empty, so IsEmpty gives False; a missing
  // name in Request.QueryString behaves the other way. Item() without a key returns the keyed
  // cookie's whole text.
  const Case cases[] = {
      {"a plain cookie is its text", "<%= Request.Cookies(\"THEME\") %>", "dark"},
      {"values are decoded", "<%= Request.Cookies(\"name\") %>", "Ann B"},
      {"a keyed cookie by key", "<%= Request.Cookies(\"prefs\")(\"lang\") & Request.Cookies(\"prefs\")(\"SIZE\") %>",
       "fr12"},
      {"its keys and its whole text",
       "<% Set p = Request.Cookies(\"prefs\") %><%= p.HasKeys & p.Count & p.Key(2) & \"|\" & p.Item() %><% "
       "For Each k In p : Response.Write \"|\" & k : Next %>",
       "True2size|lang=fr&size=12|lang|size"},
      {"a missing key and a missing cookie read as empty text",
       "<%= \"[\" & Request.Cookies(\"prefs\")(\"none\") & Request.Cookies(\"none\") & \"]\" & "
       "IsEmpty(Request.Cookies(\"none\")) %>",
       "[]False"},
      {"the collection walks the names once each",
       "<% For Each c In Request.Cookies : Response.Write c & \";\" : Next %><%= Request.Cookies.Count %>",
       "theme;prefs;name;Empty;4"},
      {"Request(name) finds a cookie, then a server variable",
       "<%= Request(\"theme\") & \"|\" & Request(\"REQUEST_METHOD\") %>", "dark|GET"},
  };
  for (const Case& c : cases) {
    const PageOutcome outcome = servePageText(c.page, {}, request);
    EXPECT_EQ(outcome.error, "") << c.label;
    EXPECT_EQ(outcome.output, c.expected) << c.label;
  }
}

TEST(PageHostObjects, ServerVariablesHaveTheirUsualNames) {
  platform::RequestData request;
  request.method = "POST";
  request.queryString = "a=1";
  request.form = "name=Ann";
  request.headers = {{"Accept-Language", "fr"}, {"X-Forwarded-For", "10.0.0.1"}};
  // CONTENT_LENGTH is the length of the form text, name=Ann, 8 bytes. ALL_HTTP writes the headers
  // under their HTTP_ names with a line feed after each, while ALL_RAW keeps the names as sent and
  // ends lines with CR LF. The lower-case name shows that the lookup ignores case, and the unknown
  // one gives an empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"URL", "/shop/cart.asp"},
      {"SCRIPT_NAME", "/shop/cart.asp"},
      {"PATH_INFO", "/shop/cart.asp"},
      {"PATH_TRANSLATED", "/srv/site/shop/cart.asp"},
      {"APPL_PHYSICAL_PATH", "/srv/site/"},
      {"SERVER_NAME", "localhost"},
      {"SERVER_PORT", "80"},
      {"SERVER_PROTOCOL", "HTTP/1.1"},
      {"SERVER_SOFTWARE", "tavrin-popup"},
      {"HTTPS", "off"},
      {"REMOTE_ADDR", "127.0.0.1"},
      {"REMOTE_HOST", "127.0.0.1"},
      {"REQUEST_METHOD", "POST"},
      {"QUERY_STRING", "a=1"},
      {"CONTENT_LENGTH", "8"},
      {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
      {"HTTP_ACCEPT_LANGUAGE", "fr"},
      {"http_x_forwarded_for", "10.0.0.1"},
      {"ALL_HTTP", "HTTP_ACCEPT_LANGUAGE:fr\nHTTP_X_FORWARDED_FOR:10.0.0.1\n"},
      {"ALL_RAW", "Accept-Language: fr\r\nX-Forwarded-For: 10.0.0.1\r\n"},
      {"NO_SUCH_VARIABLE", ""},
  };
  for (const auto& [name, expected] : cases) {
    const ServedPage served = serveWithHead("<%= Request.ServerVariables(\"" + std::string(name) + "\") %>", request);
    EXPECT_EQ(served.outcome.error, "") << name;
    EXPECT_EQ(served.outcome.output, expected) << name;
  }
}

TEST(PageHostObjects, ResponseCookiesGoOutAsSetCookieHeaders) {
  // The second write to prefs uses LANG and replaces the value of lang, keeping the first spelling
  // and its place before size. SameSite accepts lax in any case shown here and reads back as Lax.
  const ServedPage served = serveWithHead(
      "<% Response.Cookies(\"theme\") = \"dark blue\"\n"
      "Response.Cookies(\"prefs\")(\"lang\") = \"fr\"\n"
      "Response.Cookies(\"prefs\")(\"size\") = \"12\"\n"
      "Response.Cookies(\"prefs\")(\"LANG\") = \"de\"\n"
      "With Response.Cookies(\"prefs\")\n"
      "  .Expires = \"2031-01-01T00:00:00\" : .Path = \"/shop\" : .Domain = \"example.org\"\n"
      "  .Secure = True : .HttpOnly = True : .SameSite = \"lax\"\n"
      "End With\n"
      "Response.Write Response.Cookies(\"prefs\").HasKeys & Response.Cookies(\"theme\").HasKeys & "
      "Response.Cookies(\"prefs\").SameSite & Response.Cookies(\"prefs\")(\"lang\") & Response.Cookies.Count %>");
  EXPECT_EQ(served.outcome.error, "");
  EXPECT_EQ(served.outcome.output, "TrueFalseLaxde2");
  // Whole header lines are compared, so the order of the attributes is fixed too. A cookie without
  // a path of its own goes out with path=/, and the space in its value is written as +.
  EXPECT_EQ(headerLines(served.head),
            (std::vector<std::string>{"Set-Cookie: theme=dark+blue; path=/",
                                      "Set-Cookie: prefs=lang=de&size=12; expires=Wed, 01 Jan 2031 00:00:00 GMT; "
                                      "domain=example.org; path=/shop; secure; HttpOnly; SameSite=Lax"}));
}

TEST(PageHostObjects, ResponseHeadMembersAndTheirRefusals) {
  const ServedPage cached = serveWithHead(
      "<% Response.CacheControl = \"no-cache\" : Response.ExpiresAbsolute = \"2030-06-01T12:00:00\" %>"
      "<%= Response.CacheControl %>");
  EXPECT_EQ(cached.outcome.output, "no-cache");
  EXPECT_EQ(headerLines(cached.head),
            (std::vector<std::string>{"Cache-Control: no-cache", "Expires: Sat, 01 Jun 2030 12:00:00 GMT"}));

  const ServedPage relative = serveWithHead("<% Response.Expires = 0 %><%= Response.Expires %>");
  // Stops the test here if the header is missing, because the next lines index the first element.
  ASSERT_EQ(relative.head.headers.size(), 1u);
  EXPECT_EQ(relative.head.headers[0].first, "Expires");
  EXPECT_TRUE(relative.head.headers[0].second.ends_with(" GMT")) << relative.head.headers[0].second;
  EXPECT_EQ(relative.outcome.output, "0");

  // Once Flush has sent the head, cookies and CacheControl can no longer change it; this holds
  // even for a cookie object fetched before the Flush. The path "/; secure" is refused because a
  // semicolon separates attributes in Set-Cookie, so the text would add one of its own.
  expectPages({
      {"a cookie after the head went out", "<% Response.Flush : Response.Cookies(\"a\") = \"1\" %>",
       "error 80004005 The HTTP headers are already written"},
      {"a cookie attribute after it", "<% Set c = Response.Cookies(\"a\") : Response.Flush : c.Path = \"/x\" %>",
       "error 80004005 The HTTP headers are already written"},
      {"a SameSite the browsers do not know", "<% Response.Cookies(\"a\").SameSite = \"Loose\" %>",
       "error 800a0005 SameSite is Strict, Lax or None, not 'Loose'"},
      {"an attribute that would start another", "<% Response.Cookies(\"a\").Path = \"/; secure\" %>",
       "error 800a0005 Invalid procedure call or argument"},
      {"a nameless cookie", "<% Response.Cookies(\"\") = \"1\" %>", "error 800a0005"},
      {"an expiry that is no date", "<% Response.Cookies(\"a\").Expires = \"soon\" %>", "error 800a000d"},
      {"CacheControl after the head", "a<% Response.Flush : Response.CacheControl = \"public\" %>",
       "error 80004005 The HTTP headers are already written"},
  });
}

// As the language has it: the report names the member, Err.Description is the fixed text.
TEST(PageHostObjects, AMissingMemberIsNamedInTheReportOnly) {
  // Err.Number is the low part of the reported code: 800a01b6 ends in hexadecimal 1b6, which is
  // 438.
  expectPages({
      {"the report", "<% Set d = CreateObject(\"Scripting.Dictionary\")\nd.Ad 1, 2 %>",
       "error 800a01b6 Object doesn't support this property or method: 'Ad' @/default.asp:2"},
      {"Err",
       "<% Set d = CreateObject(\"Scripting.Dictionary\")\nOn Error Resume Next\nd.Ad 1, 2\n"
       "Response.Write Err.Number & \"|\" & Err.Description %>",
       "438|Object doesn't support this property or method"},
  });
}

TEST(PageHostObjects, FlushAndClear) {
  // Clear empties what is still in the buffer. Text that Flush has sent is out of its reach, and
  // with Buffer set to False there is nothing to empty, so the call is an error.
  expectPages({
      {"Clear drops what the page wrote", "before<% Response.Clear %>after", "after"},
      {"Clear keeps what Flush sent", "sent<% Response.Flush %>dropped<% Response.Clear %>kept", "sentkept"},
      {"Clear without buffering", "<% Response.Buffer = False %>a<% Response.Clear %>",
       "error 80004005 Response.Clear needs buffering"},
  });
}

TEST(PageHostObjects, GetLastErrorDescribesTheLastErrorOfThePage) {
  expectPages({
      {"nothing failed",
       "<% Set e = Server.GetLastError() %><%= e.Number & \"|\" & e.Description & \"|\" & e.Line & \"|\" & e.File %>",
       "0||0|"},
      {"a trapped error",
       "<% On Error Resume Next\n\nx = 1 / 0\nSet e = Server.GetLastError %><%= e.Number & \"|\" & "
       "e.Description & \"|\" & e.Line & \"|\" & e.File & \"|\" & e.Column %>",
       "-2146828277|Division by zero|3|/default.asp|-1"},
  });
}

TEST(PageHostObjects, ScriptTimeoutIsThePagesWithinTheHostsLimit) {
  expectPages({
      {"the default", "<%= Server.ScriptTimeout %>", "90"},
      {"set lower and higher",
       "<% Server.ScriptTimeout = 5 %><%= Server.ScriptTimeout %>|"
       "<% Server.ScriptTimeout = 600 %><%= Server.ScriptTimeout %>",
       "5|600"},
      {"no time at all", "<% Server.ScriptTimeout = 0 %>",
       "error 800a0005 Server.ScriptTimeout takes a number of seconds, 1 or more"},
  });
  platform::StringSink sink;
  const platform::Page page = platform::makePage(sink, {"/srv/site", "/default.asp"}, {});
  // The host's limit has to be set between building the page and running it. It caps both what the
  // page reads and what it sets: the default of 90 and the requested 600 each come out as 30.
  page.server->limitScriptTime(std::chrono::seconds(30));
  const PageParseResult parsed =
      parsePage("<%= Server.ScriptTimeout %>|<% Server.ScriptTimeout = 600 %><%= Server.ScriptTimeout %>");
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(runPage(parsed, page).has_value());
  EXPECT_EQ(sink.text(), "30|30");
}

// The page's own shorter time ends its loop, whatever its error handling says.
TEST(PageHostObjects, APageEndsAtTheScriptTimeoutItSet) {
  platform::StringSink sink;
  const platform::Page page = platform::makePage(sink, {"/srv/site", "/default.asp"}, {});
  page.server->limitScriptTime(std::chrono::seconds(60));
  const PageParseResult parsed = parsePage("<% Server.ScriptTimeout = 1\nOn Error Resume Next\nDo\nLoop %>");
  ASSERT_TRUE(parsed);
  const auto started = std::chrono::steady_clock::now();
  // The timeout leaves runPage as an exception and not as a returned PageRunError, so On Error
  // Resume Next cannot swallow it and carry on with the loop.
  EXPECT_THROW(runPage(parsed, page), platform::PageAbort);
  // The bound lies well above the page's 1 second and below the host's 60, so passing shows that
  // the page's own limit ended the loop, with room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST(PageHostObjects, MapPathEdges) {
  // Relative paths start from /shop, the folder of the page, and an empty path names that folder.
  // Backslashes count as separators, and a trailing one is kept as a slash, so "..\menus\" gives
  // /srv/site/menus/.
  const std::pair<const char*, const char*> cases[] = {
      {".", "/srv/site/shop"},
      {"..", "/srv/site"},
      {"/", "/srv/site"},
      {"", "/srv/site/shop"},
      {"/menus/", "/srv/site/menus/"},
      {"menus/", "/srv/site/shop/menus/"},
      {"\\menus\\main.xml", "/srv/site/menus/main.xml"},
      {"..\\menus\\", "/srv/site/menus/"},
  };
  for (const auto& [path, expected] : cases) {
    const ServedPage served = serveWithHead("<%= Server.MapPath(\"" + std::string(path) + "\") %>");
    EXPECT_EQ(served.outcome.error, "") << path;
    EXPECT_EQ(served.outcome.output, expected) << path;
  }
  // From /shop the first .. reaches the site root and the second would leave it, which is an error
  // and not a path cut off at the root.
  EXPECT_EQ(serveWithHead("<%= Server.MapPath(\"../../etc/passwd\") %>").outcome.error,
            "error 800a004b The path '../../etc/passwd' climbs above the site root @/shop/cart.asp:1");
}

TEST(PageHostObjects, TextStreamsStayInsideTheSiteRoot) {
  const test_support::ScratchFolder folder;
  // The site root is a folder inside the scratch folder, which leaves room for secret.txt next to
  // it: a file that exists but lies outside the root.
  const std::string root = (folder.path() / "site").string();
  folder.write("site/notes.txt", "first\r\nsecond\r\n");
  folder.write("secret.txt", "secret");
  const PageLocation location{root, "/default.asp", "", {}};
  const auto serve = [&](const std::string& page) { return servePageText(page, location); };

  // Line is read before ReadLine moves the stream on, so the first line is numbered 1. The final
  // line break does not produce a third, empty line. Both files are closed before the copy is
  // opened again for reading.
  const PageOutcome copied = serve(
      "<% Set fso = CreateObject(\"Scripting.FileSystemObject\")\n"
      "Set inFile = fso.OpenTextFile(Server.MapPath(\"notes.txt\"))\n"
      "Set outFile = fso.CreateTextFile(Server.MapPath(\"copy.txt\"), True)\n"
      "Do Until inFile.AtEndOfStream\n"
      "  outFile.WriteLine inFile.Line & \": \" & inFile.ReadLine\n"
      "Loop\n"
      "inFile.Close : outFile.Close\n"
      "Response.Write fso.OpenTextFile(Server.MapPath(\"copy.txt\"), 1).ReadAll %>");
  EXPECT_EQ(copied.error, "");
  EXPECT_EQ(copied.output, "1: first\r\n2: second\r\n");

  // The path begins with the root's own text, so comparing prefixes would let it through; the ..
  // has to be resolved before the check.
  const PageOutcome outside = serve(
      "<% Set fso = CreateObject(\"Scripting.FileSystemObject\")\n"
      "Set f = fso.OpenTextFile(\"" +
      root + "/../secret.txt\") %>");
  EXPECT_EQ(outside.error, "error 800a0046 Permission denied: " + root + "/../secret.txt lies outside the site root " +
                               root + " @/default.asp:2");
}

}  // namespace
}  // namespace tavrin::host::testing
