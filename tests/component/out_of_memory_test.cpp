// Exhausted memory inside a member: the popup arrays report their error 3 and
// leave the cause in the page's diagnostics for the host; everywhere else the
// page gets error 7, "Out of memory".
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "component/tavrin_popup.h"
#include "member_calls.h"
#include "menudata/menu_errors.h"
#include "platform/automation/error.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/pagehost/page.h"
#include "support/failing_allocation.h"

namespace tavrin::component {
namespace {

using platform::Value;
using testing::call;

constexpr const char* kMenu =
    "<TREE><ITEM><TITLE>Home</TITLE></ITEM>"
    "<ITEM><TITLE>Shop</TITLE><ITEM><TITLE>Tools</TITLE><ITEM><TITLE>Rakes</TITLE></ITEM></ITEM></ITEM></TREE>";
constexpr const char* kCause = "out of memory while the popup arrays were written\n";

struct Outcome {
  std::uint32_t number;
  std::string details;  // what the page's diagnostics hold, one line each
  auto operator<=>(const Outcome&) const = default;
  friend void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << std::hex << outcome.number << " '" << outcome.details << "'";
  }
};

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    call(popUp, "OnStartPage", Value(platform::ObjectRef(page.context)));
    call(popUp, "loadDataFromXMLString", kMenu);
  }

  // What the member gives when the first, the second, ... allocation in it fails,
  // until one run needs no more allocations than that.
  std::set<Outcome> outcomesOf(std::string_view member, std::vector<Value> arguments = {}) {
    std::set<Outcome> outcomes;
    for (std::size_t n = 1;; ++n) {
      sink.clear();
      platform::PageDiagnostics diagnostics;
      const platform::DiagnosticsScope scope(diagnostics);
      Outcome outcome{0, ""};
      bool refused = false;
      {
        // Armed after the arguments are built: only the member's own allocations count.
        const test_support::FailingAllocation failing(n);
        try {
          popUp.invoke(member, platform::kCall, arguments);
        } catch (const platform::AutomationError& error) {
          outcome.number = error.number();
        }
        refused = failing.happened();
      }
      for (const platform::PageDiagnostics::Entry& entry : diagnostics.entries()) outcome.details += entry.text + "\n";
      if (!refused) {
        EXPECT_EQ(outcome.number, 0u) << "allocation " << n;
        return outcomes;
      }
      // A refusal the member can live without (a reservation made only for speed) is no outcome.
      if (outcome.number != 0) outcomes.insert(outcome);
    }
  }

  platform::StringSink sink;
  platform::Page page = platform::makePage(sink, {"/srv/site", "/default.asp"},
                                           {{"HTTP_USER_AGENT", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"}});
  TavrinPopUp popUp;
};

TEST_F(OutOfMemory, InsideThePopupArraysIsTheirErrorWithTheCause) {
  // The configuration before the arrays fails as error 7; the arrays as error 3.
  const std::set<Outcome> expected{{platform::errnum::kOutOfMemory, ""}, {menudata::kErrorInvalidXml, kCause}};
  EXPECT_EQ(outcomesOf("insertJS"), expected);
}

TEST_F(OutOfMemory, ElsewhereIsTheClassicError) {
  const std::set<Outcome> expected{{platform::errnum::kOutOfMemory, ""}};
  EXPECT_EQ(outcomesOf("insertMenu"), expected);
  EXPECT_EQ(outcomesOf("loadDataFromXMLString", {Value(kMenu)}), expected);
  EXPECT_EQ(outcomesOf("loadDataFromTextString", {Value("1;Home\r\n1;Shop\r\n2;Tools\r\n")}), expected);
}

}  // namespace
}  // namespace tavrin::component
