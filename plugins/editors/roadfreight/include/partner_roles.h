#pragma once
// Business partner roles: one integer of bits per partner. Partner lists offer
// each bit as a 0/1 column ("shipper_role", ...) that pickers filter on.

#include <array>

namespace partner_roles {

enum Role : int {
    Stevedore = 1,
    Shipper = 2,
    Consignee = 4,
    Trader = 8,
    Forward = 16,
    Agent = 32,
    ShipOwner = 64,
};

// Every bit a partner card keeps; others do not survive a save of the card.
inline constexpr int AllRoles = 127;

struct RoleInfo
{
    Role bit;
    const char *flagField; // the card's 0/1 field
    const char *caption;   // the card's check box
};

inline constexpr std::array<RoleInfo, 7> kRoles{{
    {Stevedore, "icf_stevedore", "стивидор"},
    {Shipper, "icf_shipper", "отправитель"},
    {Consignee, "icf_consignee", "получатель"},
    {Trader, "icf_trader", "трейдер"},
    {Forward, "icf_forward", "экспедитор"},
    {Agent, "icf_agent", "агент"},
    {ShipOwner, "icf_shipOwner", "судовладелец"},
}};

// Filters of the partner list that pickers pass on.
inline constexpr const char *kShipperFilter = "shipper_role = 1";
inline constexpr const char *kTraderFilter = "trader_role = 1";
inline constexpr const char *kStevedoreFilter = "stevedore_role = 1";
inline constexpr const char *kAgentFilter = "agent_role = 1";

// The 0/1 flag of one role.
constexpr int flag(int roles, Role role)
{
    return (roles & role) != 0 ? 1 : 0;
}

// The roles of seven flags in the card's order (stevedore first); any value
// other than 0 counts as 1.
constexpr int pack(const std::array<int, 7> &flags)
{
    int roles = 0;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i] != 0)
            roles |= kRoles[i].bit;
    return roles;
}

// One role switched on or off; the other bits are kept as they are.
constexpr int withRole(int roles, Role role, bool on)
{
    return on ? (roles | role) : (roles & ~int(role));
}

} // namespace partner_roles
