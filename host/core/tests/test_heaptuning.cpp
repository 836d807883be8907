// The heap as qvhost sets it up: the large blocks of big lists come from the
// heap, and what is freed stays there for the next ones. A binary of its own,
// since the setting holds for the whole process.
#include "heaptuning.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <vector>

namespace {

// The process's resident memory in bytes.
long long residentBytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

} // namespace

TEST(HeapTuning, LargeBlocksComeFromTheHeapAndStayForTheNextOnes)
{
    qv::keepFreedMemoryForLargeLists();
    constexpr std::size_t big = std::size_t(96) << 20;
    const struct mallinfo2 before = mallinfo2();
    char *block = static_cast<char *>(std::malloc(big));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, big);
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblkhd, before.hblkhd) << "no mapping of its own, given back on free";
    EXPECT_GE(held.arena, before.arena + big);
    std::free(block);
    const struct mallinfo2 freed = mallinfo2();
    EXPECT_EQ(freed.arena, held.arena) << "kept, not trimmed";
    EXPECT_GE(freed.fordblks, big);

    // The next block of the size is made of the memory kept.
    block = static_cast<char *>(std::malloc(big));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mallinfo2().arena, held.arena);
    std::free(block);
}

TEST(HeapTuning, WhatIsGivenBackLeavesTheProcess)
{
    qv::keepFreedMemoryForLargeLists();
    constexpr std::size_t big = std::size_t(96) << 20;
    char *block = static_cast<char *>(std::malloc(big));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, big);
    // A block after it keeps the freed one from the heap's top, as the rows of
    // the next folder would.
    char *after = static_cast<char *>(std::malloc(4096));
    ASSERT_NE(after, nullptr);
    std::free(block);
    const long long kept = residentBytes();
    ASSERT_GT(kept, 0);
    qv::giveBackFreedMemory();
    EXPECT_LE(residentBytes(), kept - (long long)(big) * 3 / 4);
    std::free(after);
}

// A large list is read on several threads: what they take and let go is
// given back as well, including what ends up free at the top of the heap
// they took it from.
TEST(HeapTuning, WhatOtherThreadsFreedIsGivenBackToo)
{
    qv::keepFreedMemoryForLargeLists();
    constexpr std::size_t piece = std::size_t(8) << 20;
    constexpr int pieces = 12;
    std::thread reader([] {
        std::vector<char *> taken;
        for (int i = 0; i < pieces; ++i) {
            taken.push_back(static_cast<char *>(std::malloc(piece)));
            ASSERT_NE(taken.back(), nullptr);
            std::memset(taken.back(), 1, piece);
        }
        for (char *p : taken)
            std::free(p);
    });
    reader.join();
    const long long kept = residentBytes();
    ASSERT_GT(kept, 0);
    qv::giveBackFreedMemory();
    EXPECT_LE(residentBytes(), kept - (long long)(piece * pieces) * 3 / 4);
}
