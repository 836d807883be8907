// The role bits and contract statuses other libraries include.
#include "agrStatus.h"
#include "partner_roles.h"

#include <gtest/gtest.h>

// Checks the role helpers and the status captions with exact numbers: 96 is Agent 32 plus
// ShipOwner 64, and 130 holds Shipper 2 with the bit 128 above the seven roles.
TEST(PartnerRoles, PackAndFlags)
{
    EXPECT_EQ(partner_roles::pack({0, 0, 0, 0, 0, 1, 1}), 96);
    EXPECT_EQ(partner_roles::pack({1, 1, 1, 1, 1, 1, 1}), partner_roles::AllRoles);
    EXPECT_EQ(partner_roles::flag(130, partner_roles::Shipper), 1);
    EXPECT_EQ(partner_roles::flag(130, partner_roles::Stevedore), 0);
    EXPECT_EQ(partner_roles::withRole(130, partner_roles::Shipper, false), 128);
}

// 3 lies between Signing 2 and InWork 4, so it has no caption.
TEST(AgrStatus, Captions)
{
    EXPECT_STREQ(agrStatus::caption(4), "В РАБОТЕ");
    EXPECT_STREQ(agrStatus::caption(8), "АРХИВ");
    EXPECT_EQ(agrStatus::caption(3), nullptr);
}
