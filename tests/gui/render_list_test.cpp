#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/render_list.h"

namespace {

struct Drawn : CRenderable {
    explicit Drawn(std::vector<std::string>* log, std::string n) : out(log), name(std::move(n)) {}
    void Render(int layer, void* param) override
    {
        out->push_back(name + "@" + std::to_string(unsigned(layer)) + (param ? "+" : ""));
    }
    std::vector<std::string>* out;
    std::string name;
};

TEST(RenderList, SortedByUnsignedLayerThenByArrival)
{
    std::vector<std::string> log;
    Drawn a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d"), e(&log, "e"), f(&log, "f");
    CRenderList list;
    list.Add(&a, 5, nullptr);
    list.Add(&b, 3, nullptr);
    list.Add(&c, 5, nullptr);
    list.Add(&d, 1, nullptr);
    list.Add(&e, -1, nullptr);                     // 0xFFFFFFFF: after every non-negative layer
    list.Add(&f, int(0x80000000u), &log);          // above 0x7FFFFFFF, below 0xFFFFFFFF
    list.RenderAll();
    EXPECT_EQ(log, (std::vector<std::string> { "d@1", "b@3", "a@5", "c@5", "f@2147483648+", "e@4294967295" }));
}

TEST(RenderList, RemoveEntryNeedsAllThreeFields)
{
    std::vector<std::string> log;
    Drawn a(&log, "a");
    int tag;
    CRenderList list;
    list.Add(&a, 5, &tag);
    list.Add(&a, 7, nullptr);
    list.RemoveEntry(&a, 5, nullptr);
    list.RemoveEntry(&a, 6, &tag);
    EXPECT_EQ(list.Count(), 2u);
    list.RemoveEntry(&a, 5, &tag);
    EXPECT_EQ(list.Count(), 1u);
    list.Add(&a, 1, nullptr);
    list.RemoveObject(&a);
    EXPECT_EQ(list.Count(), 0u);
}

struct Updated : CUpdatingObject {
    std::function<void(Updated*)> onUpdate;
    int updates = 0;
    void Update(float) override
    {
        ++updates;
        if (onUpdate)
            onUpdate(this);
    }
};

TEST(UpdaterList, RemovalAndAppendingDuringAPass)
{
    CUpdaterList list;
    Updated self, later, added, skipped;
    self.onUpdate = [&](Updated* me) {
        list.Remove(me);        // itself
        list.Remove(&skipped);  // one not reached yet
        list.Add(&added);       // reached in the same pass
    };
    list.Add(&self);
    list.Add(&skipped);
    list.Add(&later);
    list.UpdateAll(0.5f);
    EXPECT_EQ(self.updates, 1);
    EXPECT_EQ(skipped.updates, 0);
    EXPECT_EQ(later.updates, 1);
    EXPECT_EQ(added.updates, 1);
    EXPECT_EQ(list.Count(), 2u); // later and added

    self.onUpdate = nullptr;
    list.Remove(&self); // not in the list: nothing happens
    list.UpdateAll(0.5f);
    EXPECT_EQ(self.updates, 1);
    EXPECT_EQ(later.updates, 2);
}

TEST(UpdaterList, DestructionCallsNoObject)
{
    Updated a, b;
    {
        CUpdaterList list;
        list.Add(&a);
        list.Add(&b);
        list.Remove(&a);
    }
    EXPECT_EQ(a.updates + b.updates, 0);
}

} // namespace
