/*
 * Pins the product card's constants, so a changed name, key, accent or page shows up here; the
 * page has to be built on kSiteHost, which must not be empty.
 */
#include <gtest/gtest.h>

#include "update/Card.h"

namespace solvane::tests
{
TEST (ProductCard, SolvanesCard)
{
    const auto& c = solvane::kCard;
    EXPECT_EQ (c.brand, "Pellomar");
    EXPECT_EQ (c.name, "Solvane");
    EXPECT_EQ (c.key, "solvane");
    EXPECT_EQ (c.updateKey, "solvane");
    EXPECT_EQ (c.updateName, "Solvane");
    EXPECT_TRUE (c.extra.empty());
    EXPECT_EQ (c.accent.getARGB(), 0xff9778ffu);
    EXPECT_EQ (std::string (c.page), "https://" + std::string (solvane::kSiteHost) + "/tarnwick/solvane");
    EXPECT_FALSE (solvane::kSiteHost.empty());
}
} // namespace solvane::tests
