// What the server answers, request by request, over a real socket: pages,
// static files with their validators and ranges, folders, and its own errors.
#include <gtest/gtest.h>

#include <map>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

// Sends raw requests to a running server and compares status, headers and body with what is
// expected. SetUp lays out a small site of pages, static files and folders; the first test starts
// one server and sends it a table of requests, each on a connection of its own, while the second
// restarts the server with and without an option and compares the client files it sends with those
// on disk. The text here is what a page reads as HTTP_USER_AGENT when, as in these requests, the
// client sends no such header.
constexpr const char* kCompatibleAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

class SiteServe : public ServeTest {
 protected:
  void SetUp() override {
    ServeTest::SetUp();
    writeFile(site / "default.asp", "<%= \"home page\" %>");
    // Each variable is printed behind a short label in a fixed order, so a row can compare the
    // whole body at once. The header X-Test is read under the name HTTP_X_TEST.
    writeFile(
        site / "query.asp",
        "q=<%= Request.ServerVariables(\"QUERY_STRING\") %>|m=<%= Request.ServerVariables(\"REQUEST_METHOD\") "
        "%>|ua=<%= Request.ServerVariables(\"HTTP_USER_AGENT\") %>|x=<%= Request.ServerVariables(\"HTTP_X_TEST\") "
        "%>|a=<%= Request.ServerVariables(\"REMOTE_ADDR\") %>|s=<%= Request.ServerVariables(\"HTTPS\") %>|u=<%= "
        "Request.ServerVariables(\"URL\") %>|l=<%= Request.ServerVariables(\"CONTENT_LENGTH\") %>");
    // Run as a page this gives "loud"; sent as a static file it would give its source, so the body
    // shows that the extension's case was ignored.
    writeFile(site / "Shout.ASP", "<%= \"loud\" %>");
    // The object cannot be created, so the answer holds what was written before the failure, then
    // the error text, and never "after".
    writeFile(site / "error.asp", "<b>before</b><% Set x = Server.CreateObject(\"No.Such\") %>after");
    // Ten bytes whose values equal their offsets, so a range's body shows directly which bytes
    // were sent.
    writeFile(site / "digits.txt", "0123456789");
    writeFile(site / "style.css", "body { margin: 0 }");
    // This folder has index.html but no default.asp, and the next one has neither, which separates
    // the second choice of default document from the 404.
    writeFile(site / "sub/index.html", "sub index");
    fs::create_directories(site / "empty");
  }
};

// One request, as the bytes to send, and what its answer must show. An empty header map checks no
// header beyond Date, but an empty body demands an empty answer body, as in the 304 rows.
struct Row {
  const char* label;
  std::string request;
  unsigned status;
  std::map<std::string, std::string> headers;  // each must be there with this value
  std::string body;                            // the whole body; "*" not checked
};

TEST_F(SiteServe, AnswersEachRequestOfTheTable) {
  start();
  // The tag and the date belong to the file just written, so they are asked of the running server
  // before the rows that send them back are built.
  const std::string etag = std::string(server->get("/digits.txt")[http::field::etag]);
  const std::string modified = std::string(server->get("/digits.txt")[http::field::last_modified]);
  // Only the size, 2097152, is used: the row announces that length but sends three bytes. The
  // server has to refuse it from the header, for if it waited for the rest the client would wait
  // too.
  const std::string big(2 * 1024 * 1024, 'x');
  // For the ten bytes of digits.txt, 2-4 gives "234", -3 gives the last three at offsets 7 to 9,
  // and 8- gives "89". A start of 10 is one past the last offset, 9, hence 416. A range whose
  // If-Range tag does not match gets the whole file with 200. The folder redirect keeps the query:
  // /sub?x=1 leads to /sub/?x=1.
  const std::vector<Row> rows{
      {"page with a query string",
       request("GET", "/query.asp?a=1&b=%20c", "X-Test: yes\r\n"),
       200,
       {{"Content-Type", "text/html; charset=utf-8"}},
       std::string("q=a=1&b=%20c|m=GET|ua=") + kCompatibleAgent + "|x=yes|a=127.0.0.1|s=off|u=/query.asp|l=0"},
      {"form post",
       request("POST", "/query.asp", "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n") +
           "a=b",
       200,
       {},
       std::string("q=|m=POST|ua=") + kCompatibleAgent + "|x=|a=127.0.0.1|s=off|u=/query.asp|l=3"},
      {"page extension in any case", request("GET", "/Shout.ASP"), 200, {}, "loud"},
      {"folder's default page", request("GET", "/"), 200, {}, "home page"},
      {"folder's index.html",
       request("GET", "/sub/"),
       200,
       {{"Content-Type", "text/html; charset=utf-8"}},
       "sub index"},
      {"folder without its slash", request("GET", "/sub?x=1"), 301, {{"Location", "/sub/?x=1"}}, "*"},
      {"folder without default document", request("GET", "/empty/"), 404, {}, "*"},
      {"missing file", request("GET", "/missing.html"), 404, {}, "*"},
      {"file named as a folder", request("GET", "/digits.txt/"), 404, {}, "*"},
      {"static file",
       request("GET", "/style.css"),
       200,
       {{"Content-Type", "text/css; charset=utf-8"}, {"Content-Length", "18"}, {"Accept-Ranges", "bytes"}},
       "body { margin: 0 }"},
      {"unchanged by tag",
       request("GET", "/digits.txt", "If-None-Match: \"other\", " + etag + "\r\n"),
       304,
       {{"ETag", etag}},
       ""},
      {"unchanged by date", request("GET", "/digits.txt", "If-Modified-Since: " + modified + "\r\n"), 304, {}, ""},
      {"changed tag", request("GET", "/digits.txt", "If-None-Match: \"other\"\r\n"), 200, {}, "0123456789"},
      {"range", request("GET", "/digits.txt", "Range: bytes=2-4\r\n"), 206, {{"Content-Range", "bytes 2-4/10"}}, "234"},
      {"suffix range",
       request("GET", "/digits.txt", "Range: bytes=-3\r\n"),
       206,
       {{"Content-Range", "bytes 7-9/10"}},
       "789"},
      {"open range", request("GET", "/digits.txt", "Range: bytes=8-\r\n"), 206, {}, "89"},
      {"range past the end",
       request("GET", "/digits.txt", "Range: bytes=10-\r\n"),
       416,
       {{"Content-Range", "bytes */10"}},
       "*"},
      {"range of an older copy",
       request("GET", "/digits.txt", "Range: bytes=2-4\r\nIf-Range: \"old\"\r\n"),
       200,
       {},
       "0123456789"},
      {"installed client script",
       request("GET", "/scripts/TavrinPopUp.js"),
       200,
       {{"Content-Type", "text/javascript; charset=utf-8"}},
       "*"},
      {"other method", request("DELETE", "/digits.txt"), 405, {{"Allow", "GET, HEAD, POST"}}, "*"},
      {"post to a static file",
       request("POST", "/digits.txt", "Content-Length: 0\r\n"),
       405,
       {{"Allow", "GET, HEAD"}},
       "*"},
      {"body too large",
       request("POST", "/query.asp", "Content-Length: " + std::to_string(big.size()) + "\r\n") + "abc",
       413,
       {{"Connection", "close"}},
       "*"},
      {"headers too large", request("GET", "/", "X-Big: " + std::string(17 * 1024, 'h') + "\r\n"), 431, {}, "*"},
      {"multipart form",
       request("POST", "/query.asp", "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 0\r\n"),
       415,
       {},
       "*"},
      {"page error",
       request("GET", "/error.asp"),
       500,
       {{"Content-Type", "text/html; charset=utf-8"}},
       "<b>before</b>Automation runtime error '800401f3'<br>\r\nInvalid class string<br>\r\n/error.asp, line "
       "1<br>\r\n"},
  };
  for (const Row& row : rows) {
    // A new connection for each row keeps them apart: the 413 answer closes its connection.
    Connection connection(server->port());
    const Answer answer = connection.exchange(row.request);
    EXPECT_EQ(answer.result_int(), row.status) << row.label;
    // Date is required of every answer, errors and 304 included.
    EXPECT_FALSE(answer[http::field::date].empty()) << row.label;
    // A header missing from the answer reads as empty, so it fails here against the value listed.
    for (const auto& [name, value] : row.headers) EXPECT_EQ(answer[name], value) << row.label << ": " << name;
    if (row.body != "*") {
      EXPECT_EQ(answer.body(), row.body) << row.label;
    }
  }
}

// Pages name the client files alike either way: the minified ones answer unless
// the server is asked for the files as written.
TEST_F(SiteServe, AnswersWithTheMinifiedClientFilesUnlessToldReadable) {
  const fs::path written = fs::path(TAVRIN_SOURCE_DIR) / "client";
  // The minified files are expected in the folder that holds the server program, the readable ones
  // in the source tree.
  const fs::path minified = fs::path(TAVRIN_HOST_PATH).parent_path();
  for (const bool readable : {false, true}) {
    // start() builds the new process before the old one is destroyed, so the two overlap for a
    // moment; port 0 lets each take a free port.
    start(readable ? std::vector<std::string>{"--readable-client"} : std::vector<std::string>{});
    for (const char* name : {"TavrinPopUp.js", "TavrinPopUp.css"}) {
      const Answer answer = server->get(std::string("/scripts/") + name);
      EXPECT_EQ(answer.result_int(), 200u) << name;
      // The URL is the same in both rounds; only the file on disk that the body must equal
      // changes.
      EXPECT_EQ(answer.body(), readFile((readable ? written : minified) / name)) << name << " readable=" << readable;
    }
  }
}

}  // namespace
}  // namespace tavrin::host::serve::testing
