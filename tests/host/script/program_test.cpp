// Pages through the built host: the request set from the command line, the
// response head, includes, and the component used inside the script's statements.
#include "support/host_program.h"

namespace tavrin::host::testing {
namespace {

// The first item has a link and the second has none. The "/" of the first is what the fallback
// test looks for in the generated script.
constexpr std::string_view kMenu =
    "<TREE><ITEM><TITLE>Home</TITLE><HREF>/</HREF></ITEM><ITEM><TITLE>Help</TITLE></ITEM></TREE>";

// Form data makes the method POST without --method. Repeated query values are joined, so a reads
// "1, 2", while Count is 2 because it counts names. The plus in the form value becomes a space and
// %21 in the cookie becomes "!". Now prints the time given with --now.
TEST_F(HostProgramTest, RunSetsTheRequestFromItsOptions) {
  writeFile(site / "page.asp",
            "<% For Each k In Request.QueryString : Response.Write k & \"=\" & Request.QueryString(k) & \";\" : Next\n"
            "Response.Write Request.QueryString.Count & \"|\" & Request.Form(\"name\") & \"|\" & Request(\"lang\") & "
            "\"|\" & Request.ServerVariables(\"REQUEST_METHOD\") & \"|\" & "
            "Request.ServerVariables(\"HTTP_ACCEPT_LANGUAGE\") & \"|\" & Request.Cookies(\"c\") & \"|\" & Now %>");
  const HostRun result =
      run({"run", "page.asp", "--query", "lang=fr&a=1&a=2", "--form", "name=Ann+B", "--header", "Accept-Language: de",
           "--header", "Cookie: c=v%21; d=2", "--now", "2026-01-02T03:04:05"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "lang=fr;a=1, 2;2|Ann B|fr|POST|de|v!|1/2/2026 3:04:05 AM");

  // Without a query, form or headers the count is 0 and the next two fields are empty. Just the
  // first eight characters are compared, because the line ends in Now and this run sets no time.
  EXPECT_EQ(run({"run", "page.asp", "--method", "HEAD"}).out.substr(0, 8), "0|||HEAD");
}

// The first run shows that the header is used when it stands alone, so the second proves
// precedence and not that the header is ignored.
TEST_F(HostProgramTest, TheUserAgentOptionWinsOverAUserAgentHeader) {
  writeFile(site / "page.asp", "<%= Request.ServerVariables(\"HTTP_USER_AGENT\") %>");
  EXPECT_EQ(run({"run", "page.asp", "--header", "User-Agent: Header/1"}).out, "Header/1");
  EXPECT_EQ(run({"run", "page.asp", "--header", "User-Agent: Header/1", "--user-agent", "Option/2"}).out, "Option/2");
}

// The page writes "body" before it sets any header. That works because output is buffered by
// default and the head is put together afterwards.
TEST_F(HostProgramTest, IncludeHeadersWritesTheHeadTheResponseSet) {
  writeFile(site / "page.asp",
            "body<% Response.ContentType = \"text/plain\" : Response.Charset = \"utf-8\"\n"
            "Response.AddHeader \"X-Menu\", \"fr\" %>");
  EXPECT_EQ(run({"run", "page.asp", "--include-headers"}).out,
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nX-Menu: fr\r\n\r\nbody");
  EXPECT_EQ(run({"run", "page.asp"}).out, "body");

  // A redirect ends the page at once: the text after it is missing and the body is empty.
  writeFile(site / "page.asp", "<% Response.Redirect \"/fr/\" %>never");
  EXPECT_EQ(run({"run", "page.asp", "--include-headers"}).out,
            "HTTP/1.1 302 Object moved\r\nContent-Type: text/html\r\nLocation: /fr/\r\n\r\n");

  // Unbuffered, the head goes out with the first byte; a header after it is refused.
  writeFile(site / "page.asp", "<% Response.Buffer = False %>a<% Response.Status = \"404 Not Found\" %>");
  // The "a" already forces the head out with status 200, so the later 404 cannot take effect. It
  // fails as a page error with exit status 1, and what was sent before it remains.
  const HostRun late = run({"run", "page.asp", "--include-headers"});
  EXPECT_EQ(late.out, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\na");
  EXPECT_NE(late.err.find("The HTTP headers are already written to the client browser."), std::string::npos)
      << late.err;
  EXPECT_EQ(late.status, 1);
}

// Without --root the page's own folder acts as the site root, so SCRIPT_NAME is /page.asp although
// the file lies in shop. The cookie goes out with path=/ even though the page set no path.
TEST_F(HostProgramTest, CookiesGoOutInTheHeadAndServerVariablesDescribeTheRun) {
  writeFile(site / "shop" / "page.asp",
            "<% Response.Cookies(\"seen\") = \"yes\" : Response.Cookies(\"seen\").Secure = True %>"
            "<%= Request.ServerVariables(\"SCRIPT_NAME\") & \"|\" & Request.ServerVariables(\"PATH_TRANSLATED\") & "
            "\"|\" & Request.ServerVariables(\"SERVER_PORT\") & \"|\" & Server.ScriptTimeout %>");
  EXPECT_EQ(run({"run", "shop/page.asp", "--include-headers", "--script-timeout", "20"}).out,
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: seen=yes; path=/; secure\r\n\r\n/page.asp|" +
                (site / "shop" / "page.asp").string() + "|80|20");
}

// A page's own text file is no menu: its line ends are its own business.
TEST_F(HostProgramTest, APagesTextFilesStayInTheSiteAndGetNoMenuWarning) {
  writeFile(site / "notes.txt", "one\ntwo\n");
  writeFile(site / "page.asp",
            "<% Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
            "Set notes = fso.OpenTextFile(Server.MapPath(\"notes.txt\"))\r\n"
            "Response.Write notes.ReadLine & \"+\" & notes.ReadLine : notes.Close\r\n"
            "fso.OpenTextFile \"/etc/hostname\" %>");
  // The fourth line opens a file outside the site and is meant to fail, so this one run shows both
  // the allowed read and the refusal. The lines read earlier still reach the output.
  const HostRun result = run({"run", "page.asp"});
  EXPECT_EQ(result.out, "one+two");
  EXPECT_EQ(result.err.find("LF line ends"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Permission denied: /etc/hostname lies outside the site root " + site.string()),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("/page.asp, line 4"), std::string::npos) << result.err;
}

// Looks for part of the message, so the check covers the option's name and the reason but not the
// text around them.
TEST_F(HostProgramTest, RefusesUnusableRequestOptions) {
  writeFile(site / "page.asp", "x");
  EXPECT_NE(run({"run", "page.asp", "--now", "yesterday"}).err.find("--now: needs an ISO-8601 time, not 'yesterday'"),
            std::string::npos);
  EXPECT_NE(run({"run", "page.asp", "--header", "NoColon"}).err.find("--header: needs \"Name: value\""),
            std::string::npos);
}

// A file= path is resolved from the folder of the file that contains it, so menu.inc is found
// beside header.inc, while virtual= starts at the site root. The page lies in shop and needs files
// from shared, so --root names the folder above both. Nav, defined two includes down, can be
// called from the page itself.
TEST_F(HostProgramTest, IncludesNestedFilesAndReportsErrorsInTheirOwnLines) {
  writeFile(site / "shared" / "header.inc", "<h1>Site</h1>\n<!-- #include file=\"menu.inc\" -->");
  writeFile(site / "shared" / "menu.inc", "<% Sub Nav(current) %>[nav <%= current %>]<% End Sub %>");
  writeFile(site / "shop" / "page.asp",
            "<!-- #include virtual=\"/shared/header.inc\" -->\n<% Nav \"shop\" %>\n<!--#include file=\"../shared/"
            "footer.inc\"-->");
  writeFile(site / "shared" / "footer.inc", "<p>end</p>");
  const HostRun page = run({"run", "shop/page.asp", "--root", "."});
  EXPECT_EQ(page.err, "");
  EXPECT_EQ(page.out, "<h1>Site</h1>\n\n[nav shop]\n<p>end</p>");

  writeFile(site / "shared" / "menu.inc", "<% Sub Nav(current)\n\nx = 1 / 0\nEnd Sub %>");
  EXPECT_EQ(run({"run", "shop/page.asp", "--root", "."}).err,
            "Automation runtime error '800a000b'\nDivision by zero\n/shared/menu.inc, line 3\n");
  // Syntax errors are mapped back to the included file in the same way, under a different heading.
  writeFile(site / "shared" / "menu.inc", "\n<% x = 1 + %>");
  EXPECT_EQ(run({"run", "shop/page.asp", "--root", "."}).err,
            "Page script error '800a03ea'\nExpected expression\n/shared/menu.inc, line 2\n");
}

TEST_F(HostProgramTest, RefusesIncludesThatClimbOutOrLoop) {
  struct Case {
    const char* label;
    const char* page;
    const char* loop;
    const char* error;
  };
  const Case cases[] = {
      {"above the root", "<!-- #include file=\"../../secret.txt\" -->", "",
       "The include file '../../secret.txt' lies outside the site root\n/shop/page.asp, line 1\n"},
      {"a virtual path above the root", "\n<!-- #include virtual=\"/../x.inc\" -->", "",
       "The include file '/../x.inc' lies outside the site root\n/shop/page.asp, line 2\n"},
      {"itself", "<!-- #include file=\"page.asp\" -->", "",
       "The include file 'page.asp' includes itself\n/shop/page.asp, line 1\n"},
      {"a loop through another file", "<!-- #include file=\"loop.inc\" -->",
       "x\n<!-- #include virtual=\"/shop/page.asp\" -->",
       "The include file '/shop/page.asp' includes itself\n/shop/loop.inc, line 2\n"},
      {"a missing file", "<!-- #include file=\"none.inc\" -->", "",
       "The include file 'none.inc' was not found\n/shop/page.asp, line 1\n"},
      {"a malformed directive", "<!-- #include file=none.inc -->", "",
       "Expected file=\"...\" or virtual=\"...\" in the include directive\n/shop/page.asp, line 1\n"},
  };
  for (const Case& c : cases) {
    // Both files are rewritten for every row, so no row depends on what an earlier one left. Rows
    // without a loop get an empty loop.inc.
    writeFile(site / "shop" / "page.asp", c.page);
    writeFile(site / "shop" / "loop.inc", c.loop);
    const HostRun result = run({"run", "shop/page.asp", "--root", "."});
    // Includes are resolved before anything runs, so not even text that stands ahead of the bad
    // directive is written.
    EXPECT_EQ(result.out, "") << c.label;
    EXPECT_EQ(result.err, std::string("Page script error '800a03ea'\n") + c.error) << c.label;
  }
}

// The first load fails because fr.xml does not exist, and Resume Next lets the page read Err and
// try the second menu. Err.Clear empties the error before the retry, and On Error GoTo 0 makes
// later failures stop the page again, so status 0 shows that the second load's menu could be
// inserted. The call sits in a single-line If within a loop, which runs it once, when i is 2.
TEST_F(HostProgramTest, APageFallsBackToASecondMenuWithTheComponentsErrorInErr) {
  writeFile(site / "menus" / "en.xml", kMenu);
  writeFile(site / "page.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\n"
            "On Error Resume Next\n"
            "menu.loadDataFromXMLFile \"/menus/fr.xml\"\n"
            "If Err.Number <> 0 Then\n"
            "  Response.Write \"[\" & Err.Number & \"|\" & Err.Source & \"|\" & Err.Description & \"]\"\n"
            "  Err.Clear\n"
            "  menu.loadDataFromXMLFile \"/menus/en.xml\"\n"
            "End If\n"
            "On Error GoTo 0\n"
            "For i = 1 To 2\n"
            "  If i = 2 Then menu.insertMenu\n"
            "Next %>");
  const HostRun result = run({"run", "page.asp"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The number prints as a signed 32-bit value, hence the minus. The comparison is exact,
  // including the spelling of the source and the two spaces that end the description.
  EXPECT_TRUE(result.out.starts_with("[-2147221501|Tavrin.TavrinPopup|Invalid XML source (Error 3)  ]")) << result.out;
  EXPECT_NE(result.out.find("window.open('/','')"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace tavrin::host::testing
