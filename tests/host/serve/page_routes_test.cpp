// Routes to pages kept for a second: what a path led to, told apart by its final slash.
#include "host/serve/page_routes.h"

#include <gtest/gtest.h>

#include <thread>

namespace tavrin::host::serve {
namespace {

TEST(PageRoutes, APathLeadsWhereItLedUntilASecondHasPassed) {
  PageRoutes routes;
  EXPECT_FALSE(routes.pageOf("/", true));
  routes.remember("/", true, "/default.asp");
  EXPECT_EQ(routes.pageOf("/", true), "/default.asp");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_FALSE(routes.pageOf("/", true));
  routes.remember("/", true, "/index.asp");
  EXPECT_EQ(routes.pageOf("/", true), "/index.asp");
}

TEST(PageRoutes, AFinalSlashMakesAPathOfItsOwn) {
  PageRoutes routes;
  routes.remember("/shop", true, "/shop/default.asp");
  EXPECT_FALSE(routes.pageOf("/shop", false));
  routes.remember("/shop", false, "/shop.asp");
  EXPECT_EQ(routes.pageOf("/shop", true), "/shop/default.asp");
  EXPECT_EQ(routes.pageOf("/shop", false), "/shop.asp");
}

}  // namespace
}  // namespace tavrin::host::serve
