#pragma once
// How the process's heap treats the large blocks of big lists.

namespace qv {

// The packet of a large view, its copy and the columns of the dataset read
// from it are blocks of hundreds of megabytes, freed and asked for again at
// the same sizes each time a folder is refreshed or another like it opened.
// The C library hands such blocks back to the system when they are freed,
// and the next ones come as fresh pages, each a fault (dear on virtual
// machines, and slower still the busier the machine is). From this call on
// they come from the heap, which keeps what is freed, up to kKeptFreeBytes
// at its top, for the next ones; every thread takes from that one heap.
// Called once, first thing in main.
void keepFreedMemoryForLargeLists();

constexpr long long kKeptFreeBytes = 1LL << 30;

// Hands what the heap keeps free back to the system: called once a large list
// is let go (its folder left), so that a clerk who looked at one does not keep
// its memory for the rest of the day. Not while a folder is refreshed, whose
// next packet takes the same room again.
void giveBackFreedMemory();

} // namespace qv
