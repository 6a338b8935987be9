#ifndef GUI_RENDER_LIST_H
#define GUI_RENDER_LIST_H
/*
 * The render list and the updater list: the per-frame registries the shell
 * owns. Neither owns nor deletes the objects it names. Main thread only.
 */
#include <cstddef>
#include <cstdint>
#include <list>

class CRenderable {
public:
    virtual void Render(int layer, void* param) = 0;

protected:
    ~CRenderable() = default;
};

// Entries kept in ascending layer order (layers compare as unsigned
// numbers); an entry goes after every entry of its own layer.
//
// A drawing call may add or remove entries (a layout made or deleted from
// an after-drawing callback): removal during a pass only marks the entry,
// which is neither drawn nor counted and is unlinked when the pass is over;
// an entry added during a pass is drawn in it when it lands after the
// entry being drawn. No entry that was in the list is skipped.
class CRenderList {
public:
    void Add(CRenderable* object, int layer, void* param);
    // Removes every entry of the object.
    void RemoveObject(CRenderable* object);
    // Removes every entry whose object, layer and parameter all match.
    void RemoveEntry(CRenderable* object, int layer, void* param);
    // Removes every entry of the object with this parameter, whatever its
    // layer (a widget's entry, whose z may have changed since it was added).
    void RemoveParam(CRenderable* object, void* param);
    // Calls every entry front to back.
    void RenderAll();

    // The entries not removed.
    size_t Count() const;

private:
    struct Entry {
        CRenderable* object;
        uint32_t layer;
        void* param;
        bool removed = false;
    };
    template <class Pred>
    void Remove(Pred pred);
    std::list<Entry> m_entries;
    int m_passDepth = 0;
};

class CUpdatingObject {
public:
    virtual void Update(float dt) = 0;

protected:
    ~CUpdatingObject() = default;
};

// Entries in the order of registration. An object may remove itself, or any
// other, from inside its update: removal only marks the entry, and the pass
// unlinks marked entries when it is over (a Purge asked for during a pass
// waits for its end too).
class CUpdaterList {
public:
    ~CUpdaterList();

    void Add(CUpdatingObject* object);
    // Marks every entry of the object; unlinks nothing.
    void Remove(CUpdatingObject* object);
    // Updates every unmarked entry, including entries added during the pass,
    // then purges the marked ones.
    void UpdateAll(float dt);
    // Unlinks every marked entry.
    void Purge();

    size_t Count() const { return m_entries.size(); }

private:
    struct Entry {
        bool removed;
        CUpdatingObject* object;
    };
    std::list<Entry> m_entries;
    int m_passDepth = 0;
};

extern CRenderList* g_renderList;
extern CUpdaterList* g_updaters;

#endif
