/*
 * Runs draw passes over a layered list and update passes over a plain one, with small objects that
 * record each call they get. Objects are changed from inside their own callbacks: the running one
 * is removed, one further on is removed, and another is added. The recorded names or counts then
 * show what the pass reached. The objects are locals of each test and the lists hold only pointers
 * to them, so an object has to outlive its entry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/render_list.h"

namespace {

struct Drawn : CRenderable {
    explicit Drawn(std::vector<std::string>* log, std::string n) : out(log), name(std::move(n)) {}
    void Render(int layer, void* param) override
    {
        // The cast prints layer -1 as 4294967295, the value the sorting goes by, and the plus sign
        // shows that a non-null param came through.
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
    // Layers 5, 3, 5, 1 arrive in that order. Sorting gives d, b, a, c: a and c share layer 5, so
    // arrival decides between them.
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
    // Neither call matches an entry: the first has the right layer but a null param, the second
    // the right param but layer 6.
    list.RemoveEntry(&a, 5, nullptr);
    list.RemoveEntry(&a, 6, &tag);
    EXPECT_EQ(list.Count(), 2u);
    list.RemoveEntry(&a, 5, &tag);
    EXPECT_EQ(list.Count(), 1u);
    list.Add(&a, 1, nullptr);
    // The entries at layers 7 and 1 both go, so one call clears an object that was added several
    // times.
    list.RemoveObject(&a);
    EXPECT_EQ(list.Count(), 0u);
}

// A drawing call that adds or removes entries (a layout made or deleted
// from an after-drawing callback): no freed entry is used, none that was
// there is skipped, and a removed one is not drawn.
struct Changing : CRenderable {
    std::function<void()> onRender;
    std::vector<std::string>* out;
    std::string name;
    Changing(std::vector<std::string>* log, std::string n) : out(log), name(std::move(n)) {}
    void Render(int, void*) override
    {
        out->push_back(name);
        // The name is logged before the callback runs, so an object that removes itself still
        // appears once.
        if (onRender)
            onRender();
    }
};

TEST(RenderList, EntriesChangeDuringAPass)
{
    std::vector<std::string> log;
    CRenderList list;
    Changing a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d"), late(&log, "late"), early(&log, "early");
    a.onRender = [&] {
        list.RemoveObject(&a);            // itself
        list.RemoveEntry(&c, 3, nullptr); // one not reached yet
        list.Add(&late, 9, nullptr);      // after the current one: drawn now
        list.Add(&early, 0, nullptr);     // before it: drawn from the next pass on
    };
    b.onRender = [&] { list.RemoveParam(&d, &log); };
    list.Add(&a, 1, nullptr);
    list.Add(&b, 2, nullptr);
    list.Add(&c, 3, nullptr);
    list.Add(&d, 4, &log);
    EXPECT_EQ(list.Count(), 4u);
    // From four entries a and c go, late and early come, then b removes d: 4 - 2 + 2 - 1 leaves 3.
    list.RenderAll();
    EXPECT_EQ(log, (std::vector<std::string> { "a", "b", "late" }));
    EXPECT_EQ(list.Count(), 3u); // early, b, late
    log.clear();
    list.RenderAll();
    EXPECT_EQ(log, (std::vector<std::string> { "early", "b", "late" }));
}

TEST(RenderList, RemoveParamIgnoresTheLayer)
{
    std::vector<std::string> log;
    Drawn a(&log, "a");
    int one, two;
    CRenderList list;
    list.Add(&a, 5, &one);
    list.Add(&a, 7, &two);
    // Both entries belong to the same object, so the param alone picks the one at layer 5 and
    // leaves the one at 7.
    list.RemoveParam(&a, &one);
    list.RenderAll();
    EXPECT_EQ(log, (std::vector<std::string> { "a@7+" }));
}

struct Updated : CUpdatingObject {
    std::function<void(Updated*)> onUpdate;
    int updates = 0;
    void Update(float) override
    {
        // Counted before the callback, so a self-removal does not hide the update that caused it.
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

TEST(UpdaterList, APurgeDuringAPassWaitsForItsEnd)
{
    CUpdaterList list;
    Updated first, second;
    first.onUpdate = [&](Updated* me) {
        list.Remove(me);
        // The pass still stands on the entry just removed. Closing the gap at once could move
        // second into a place already visited, and it would miss its update.
        list.Purge();
    };
    list.Add(&first);
    list.Add(&second);
    list.UpdateAll(0.1f);
    EXPECT_EQ(second.updates, 1) << "the pass went on past the purged entry";
    EXPECT_EQ(list.Count(), 1u);
}

TEST(UpdaterList, DestructionCallsNoObject)
{
    Updated a, b;
    {
        CUpdaterList list;
        list.Add(&a);
        list.Add(&b);
        // The list dies holding one removed entry and one live one, so both kinds are covered.
        list.Remove(&a);
    }
    EXPECT_EQ(a.updates + b.updates, 0);
}

} // namespace
