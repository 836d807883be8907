#pragma once
// Contract statuses, stored as these values in the contract's "agrStatus".

#include <array>

namespace agrStatus {

enum Status : int {
    Draft = 0,
    Approval = 1,
    Signing = 2,
    InWork = 4,
    Archive = 8,
};

struct StatusInfo
{
    Status value;
    const char *caption;
};

// In the order the contract's drop-down list offers them.
inline constexpr std::array<StatusInfo, 5> kStatuses{{
    {Draft, "ЧЕРНОВИК"},
    {Approval, "НА СОГЛАСОВАНИИ"},
    {Signing, "НА ПОДПИСИ"},
    {InWork, "В РАБОТЕ"},
    {Archive, "АРХИВ"},
}};

// The caption of a stored value; nullptr for a value that is none of these.
constexpr const char *caption(int value)
{
    for (const StatusInfo &s : kStatuses)
        if (int(s.value) == value)
            return s.caption;
    return nullptr;
}

} // namespace agrStatus
