// An output that fails or grows past its limit ends the page: the abort passes
// through every member as it is, the popup arrays included, and is never turned
// into an error the page could trap.
#include <gtest/gtest.h>

#include <string>

#include "component/tavrin_popup.h"
#include "member_calls.h"
#include "platform/automation/page_abort.h"
#include "platform/pagehost/page.h"

namespace tavrin::component {
namespace {

using platform::PageAbort;
using platform::Value;
using testing::call;

constexpr const char* kMenu =
    "<TREE><ITEM><TITLE>Shop</TITLE><ITEM><TITLE>Tools</TITLE><ITEM><TITLE>Rakes</TITLE></ITEM></ITEM></ITEM>"
    "<ITEM><TITLE>Help</TITLE><ITEM><TITLE>FAQ</TITLE></ITEM></ITEM></TREE>";

// Takes `room` bytes, then refuses as a closed pipe would.
class RefusingSink final : public platform::OutputSink {
 public:
  explicit RefusingSink(std::size_t room) : room_(room) {}
  void write(std::string_view text) override {
    if (text.size() > room_) throw PageAbort(PageAbort::Reason::WriteFailed, "cannot write: Broken pipe");
    room_ -= text.size();
    written.append(text);
  }
  std::string written;

 private:
  std::size_t room_;
};

// What `member` writes on a page whose sink is `sink`, and the abort that ends it.
PageAbort abortOf(platform::OutputSink& sink, std::string_view member) {
  platform::Page page = platform::makePage(sink, {"/srv/site", "/default.asp"},
                                           {{"HTTP_USER_AGENT", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"}});
  TavrinPopUp popUp;
  call(popUp, "OnStartPage", Value(platform::ObjectRef(page.context)));
  call(popUp, "loadDataFromXMLString", kMenu);
  try {
    call(popUp, member);
  } catch (const PageAbort& abort) {
    return abort;
  }
  return PageAbort(PageAbort::Reason::End, "no abort");
}

std::string fullOutputOf(std::string_view member) {
  platform::StringSink sink;
  abortOf(sink, member);
  return sink.text();
}

TEST(PageAbort, PassesThroughEveryMemberAndKeepsWhatWentBefore) {
  for (const char* member : {"insertJS", "insertMenu"}) {
    const std::string full = fullOutputOf(member);
    const std::size_t arrays = full.find(".arMenu1 = ");
    // Cut before anything, in the configuration, inside the popup arrays, at the last byte.
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{40}, arrays == std::string::npos ? 80 : arrays + 20, full.size() - 1}) {
      SCOPED_TRACE(std::string(member) + " cut at " + std::to_string(cut));
      platform::StringSink kept;
      platform::LimitedSink limited(kept, cut);
      const PageAbort overLimit = abortOf(limited, member);
      EXPECT_EQ(overLimit.reason(), PageAbort::Reason::OutputLimit);
      EXPECT_EQ(overLimit.what(), "page output exceeds " + std::to_string(cut) + " bytes");
      EXPECT_TRUE(full.starts_with(kept.text()));

      RefusingSink refusing(cut);
      const PageAbort failed = abortOf(refusing, member);
      EXPECT_EQ(failed.reason(), PageAbort::Reason::WriteFailed);
      EXPECT_STREQ(failed.what(), "cannot write: Broken pipe");
      EXPECT_TRUE(full.starts_with(refusing.written));
    }
  }
}

}  // namespace
}  // namespace tavrin::component
