#ifndef EFFECTS_INDEX_POOL_H
#define EFFECTS_INDEX_POOL_H
/*
 * A fixed-capacity pool of records in one array, linked by 16-bit indices.
 *
 * The live records form a ring from activeHead to activeTail in the order in
 * which they were taken (oldest first); the free ones a list from freeHead,
 * whose next links alone are kept. The four sentinels sit behind the
 * records: N, N + 1, N + 2 and N + 3 for a capacity N. Taking and giving back
 * never allocate; payload pointers stay valid until the next Init.
 *
 * Iterating: for (u16 i = pool.First(); i != pool.End(); i = next) { next =
 * pool.Next(i); ... pool.Free(i) may be called here ... }.
 * Main thread only.
 */
#include <cassert>
#include <cstdint>
#include <vector>

template <typename T>
class CIndexPool {
public:
    struct Entry {
        uint16_t prev;
        uint16_t next;
        T payload;
    };

    // Indices are 16 bits and four of them are sentinels.
    static constexpr uint32_t kMaxCapacity = 65532;
    // The prev link of an entry on the free list: a live entry's prev is
    // always a live entry or activeHead, never this, so a free of an entry
    // not in use can be told apart and ignored.
    static constexpr uint16_t kNotLive = 0xFFFF;

    // An empty pool of capacity 0 until Init.
    CIndexPool() { Init(0); }

    // Sizes the pool for capacity records (at most kMaxCapacity), all free
    // in index order; discards every live record.
    void Init(uint32_t capacity)
    {
        assert(capacity <= kMaxCapacity);
        if (capacity > kMaxCapacity)
            capacity = kMaxCapacity;
        entries.resize(size_t(capacity) + 4);
        this->capacity = capacity;
        activeHead = uint16_t(capacity);
        activeTail = uint16_t(capacity + 1);
        freeHead = uint16_t(capacity + 2);
        freeTail = uint16_t(capacity + 3);

        entries[activeHead].prev = entries[activeHead].next = activeTail;
        entries[activeTail].prev = entries[activeTail].next = activeHead;

        entries[freeHead].prev = freeTail;
        entries[freeTail].next = freeHead;
        // An empty pool's free list runs from its head straight to its tail;
        // linking entry 0 would name the live list's head sentinel.
        if (capacity == 0) {
            entries[freeHead].next = freeTail;
            entries[freeTail].prev = freeHead;
        } else {
            entries[freeHead].next = 0;
            for (uint32_t i = 0; i + 1 < capacity; ++i)
                entries[i].next = uint16_t(i + 1);
            entries[capacity - 1].next = freeTail;
            for (uint32_t i = 0; i < capacity; ++i)
                entries[i].prev = kNotLive;
            entries[freeTail].prev = uint16_t(capacity - 1);
        }
        count = 0;
    }

    // A fresh record appended to the live list, or null when the pool is
    // full. The payload keeps what its entry held last.
    T* Alloc()
    {
        if (count >= capacity)
            return nullptr;
        uint16_t e = entries[freeHead].next;
        entries[freeHead].next = entries[e].next;
        Entry& en = entries[e];
        en.next = activeTail;
        en.prev = entries[activeTail].prev;
        entries[en.prev].next = e;
        entries[activeTail].prev = e;
        ++count;
        return &en.payload;
    }

    // Gives a live record back; it is the first to be taken again. An index
    // that is not a live record (a free one, a sentinel, out of range) is
    // ignored.
    void Free(uint16_t e)
    {
        if (e >= capacity || entries[e].prev == kNotLive)
            return;
        Entry& en = entries[e];
        entries[en.prev].next = en.next;
        entries[en.next].prev = en.prev;
        en.next = entries[freeHead].next;
        en.prev = kNotLive;
        entries[freeHead].next = e;
        --count;
    }

    // Iteration over the live records, oldest first.
    uint16_t First() const { return entries[activeHead].next; }
    uint16_t End() const { return activeTail; }
    uint16_t Next(uint16_t e) const { return entries[e].next; }
    // The newest live record; End() when there is none.
    uint16_t Last() const { return count ? entries[activeTail].prev : activeTail; }
    T& operator[](uint16_t e) { return entries[e].payload; }
    const T& operator[](uint16_t e) const { return entries[e].payload; }
    // Whether e names a live record.
    bool IsLive(uint16_t e) const { return e < capacity && entries[e].prev != kNotLive; }

    uint16_t activeHead = 0, activeTail = 0, freeHead = 0, freeTail = 0;
    std::vector<Entry> entries;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

#endif
