#pragma once
// The statuses of a vessel call (column arrivalStatus) and their captions, for
// every library that shows or filters vessel calls by status. No Qt needed.

#include <cstdint>

enum arrivalStatus : int32_t {
    arrivalNominated = 1,   // "НОМИНИРОВАННЫЕ"
    arrivalApproaching = 4, // "НА ПОДХОДЕ"
    arrivalAtRoads = 8,     // "НА РЕЙДЕ"
    arrivalInWork = 256,    // "ПОД ОБРАБОТКОЙ"
    arrivalSailed = 512,    // "УШЕДШИЕ ИЗ ПОРТА"
    arrivalArchive = 1024,  // "АРХИВ"
};

struct TArrivalStatusInfo
{
    arrivalStatus value;
    const char *caption; // UTF-8
};

// In the order the status list offers them.
inline constexpr TArrivalStatusInfo arrivalStatuses[] = {
    {arrivalNominated, "НОМИНИРОВАННЫЕ"},  {arrivalApproaching, "НА ПОДХОДЕ"}, {arrivalAtRoads, "НА РЕЙДЕ"},
    {arrivalInWork, "ПОД ОБРАБОТКОЙ"},      {arrivalSailed, "УШЕДШИЕ ИЗ ПОРТА"}, {arrivalArchive, "АРХИВ"},
};

// The caption of a status value; nullptr for a value that is no status.
inline constexpr const char *arrivalStatusCaption(int32_t value)
{
    for (const TArrivalStatusInfo &s : arrivalStatuses)
        if (s.value == value)
            return s.caption;
    return nullptr;
}
