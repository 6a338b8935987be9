/*
 * Exercises a fixed-capacity pool whose records are joined by 16-bit indexes instead of pointers.
 * Records and list sentinels share one array, where prev and next link a live list and a free
 * list. The tests take and free records, then walk the live list to check its order and members.
 * Init comes before the other calls, since it sizes the array and sets up both lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/index_pool.h"

namespace {

struct Rec {
    int value;
};

std::vector<uint16_t> Live(const CIndexPool<Rec>& pool)
{
    std::vector<uint16_t> out;
    for (uint16_t i = pool.First(); i != pool.End(); i = pool.Next(i))
        out.push_back(i);
    return out;
}

uint16_t IndexOf(CIndexPool<Rec>& pool, Rec* r)
{
    // Alloc returns a pointer to the payload inside an Entry, so stepping back by the payload's
    // offset reaches the Entry, and subtracting the array's start gives its index. The record must
    // belong to this pool and must not be null.
    return uint16_t(reinterpret_cast<CIndexPool<Rec>::Entry*>(reinterpret_cast<char*>(r) - offsetof(CIndexPool<Rec>::Entry, payload)) - pool.entries.data());
}

} // namespace

TEST(IndexPool, AllocatesInIndexOrderUntilFull)
{
    CIndexPool<Rec> pool;
    pool.Init(3);
    // Three records plus four sentinels make 7 entries, with the sentinels at indexes 3 to 6.
    EXPECT_EQ(pool.entries.size(), 7u);
    EXPECT_EQ(pool.activeHead, 3);
    EXPECT_EQ(pool.freeTail, 6);
    for (uint16_t want = 0; want < 3; ++want) {
        Rec* r = pool.Alloc();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(IndexOf(pool, r), want);
    }
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.count, 3u);
    EXPECT_EQ(Live(pool), (std::vector<uint16_t> { 0, 1, 2 }));
}

TEST(IndexPool, FreedEntryIsReusedFirstAndVisitedLast)
{
    CIndexPool<Rec> pool;
    pool.Init(3);
    for (int i = 0; i < 3; ++i)
        pool.Alloc()->value = i;
    pool.Free(1);
    EXPECT_EQ(Live(pool), (std::vector<uint16_t> { 0, 2 }));
    Rec* r = pool.Alloc();
    EXPECT_EQ(IndexOf(pool, r), 1);
    EXPECT_EQ(r->value, 1) << "the payload keeps what it held";
    // Entry 1 rejoins at the tail, so the walk follows the order of taking, not of index.
    EXPECT_EQ(Live(pool), (std::vector<uint16_t> { 0, 2, 1 }));
    // The live ring closes on itself.
    EXPECT_EQ(pool.entries[pool.activeHead].prev, pool.activeTail);
    EXPECT_EQ(pool.entries[pool.activeTail].next, pool.activeHead);
}

TEST(IndexPool, FreeingEveryEntryWhileWalking)
{
    CIndexPool<Rec> pool;
    pool.Init(5);
    for (int i = 0; i < 5; ++i)
        pool.Alloc();
    int visited = 0;
    for (uint16_t i = pool.First(); i != pool.End();) {
        // The successor is read before Free, which unlinks the entry from the list being walked.
        uint16_t next = pool.Next(i);
        pool.Free(i);
        ++visited;
        i = next;
    }
    EXPECT_EQ(visited, 5);
    EXPECT_EQ(pool.count, 0u);
    EXPECT_EQ(pool.entries[pool.activeHead].next, pool.activeTail);
    EXPECT_TRUE(Live(pool).empty());
    // Every entry can be taken again, the last freed first.
    EXPECT_EQ(IndexOf(pool, pool.Alloc()), 4);
}

TEST(IndexPool, InitAgainDiscardsLiveRecords)
{
    CIndexPool<Rec> pool;
    pool.Init(4);
    for (int i = 0; i < 4; ++i)
        pool.Alloc();
    pool.Free(2);
    pool.Free(0);
    // With the old free list, Alloc would give 0 and then 2. Init rebuilds it, so the order is 0,
    // 1, 2, 3 again.
    pool.Init(4);
    EXPECT_EQ(pool.count, 0u);
    EXPECT_TRUE(Live(pool).empty());
    for (uint16_t want = 0; want < 4; ++want)
        EXPECT_EQ(IndexOf(pool, pool.Alloc()), want);
}

TEST(IndexPool, CapacityZeroGivesNothingAndStaysIntact)
{
    CIndexPool<Rec> pool;
    pool.Init(0);
    EXPECT_EQ(pool.entries.size(), 4u);
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.First(), pool.End());
    EXPECT_EQ(pool.entries[pool.freeHead].next, pool.freeTail);
    // The live list's sentinels are untouched by the free list.
    EXPECT_EQ(pool.entries[pool.activeHead].next, pool.activeTail);
    EXPECT_EQ(pool.entries[pool.activeTail].next, pool.activeHead);
}

TEST(IndexPool, FreeOfAnEntryNotInUseChangesNothing)
{
    CIndexPool<Rec> pool;
    pool.Init(4);
    pool.Alloc();
    pool.Alloc();
    pool.Free(1);
    // Already free, never taken, sentinels and past the end.
    for (uint16_t bad : { uint16_t(1), uint16_t(3), pool.activeHead, pool.activeTail, pool.freeHead, uint16_t(200) }) {
        pool.Free(bad);
        EXPECT_EQ(pool.count, 1u) << "index " << bad;
        EXPECT_EQ(Live(pool), (std::vector<uint16_t> { 0 })) << "index " << bad;
    }
    // The free list is whole: three more records and then none.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(pool.Alloc(), nullptr);
    // One record is live out of four, so exactly three more fit. A bad index linked into the free
    // list would give a different number.
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(Live(pool).size(), 4u);
}
