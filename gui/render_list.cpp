/*
 * Both registries keep a linked list that the objects being called may edit during the walk. A
 * pass-depth counter tells whether nodes may be erased now or must stay until the outermost walk
 * ends. The render list sorts on insertion, so drawing is a plain front-to-back walk; the updater
 * list only appends.
 */
#include "gui/render_list.h"

CRenderList* g_renderList = nullptr;
CUpdaterList* g_updaters = nullptr;

void CRenderList::Add(CRenderable* object, int layer, void* param)
{
    // A negative layer wraps to a large number: -1 becomes 4294967295 and draws last.
    const uint32_t l = uint32_t(layer);
    if (m_entries.empty() || l >= m_entries.back().layer) {
        m_entries.push_back(Entry { object, l, param });
        return;
    }
    // Searches from the back: adding 20 to 10, 20, 20, 30 stops at the second 20 and inserts
    // before 30.
    for (auto it = m_entries.end(); it != m_entries.begin();) {
        --it;
        if (it->layer <= l) {
            m_entries.insert(std::next(it), Entry { object, l, param });
            return;
        }
    }
    m_entries.push_front(Entry { object, l, param });
}

template <class Pred>
void CRenderList::Remove(Pred pred)
{
    if (m_passDepth == 0) {
        m_entries.remove_if(pred);
        return;
    }
    for (Entry& e : m_entries)
        if (pred(e))
            e.removed = true;
}

void CRenderList::RemoveObject(CRenderable* object)
{
    Remove([object](const Entry& e) { return e.object == object; });
}

void CRenderList::RemoveEntry(CRenderable* object, int layer, void* param)
{
    const uint32_t l = uint32_t(layer);
    Remove([&](const Entry& e) { return e.object == object && e.layer == l && e.param == param; });
}

void CRenderList::RemoveParam(CRenderable* object, void* param)
{
    Remove([&](const Entry& e) { return e.object == object && e.param == param; });
}

void CRenderList::RenderAll()
{
    // end() is read anew each step; list iterators stay valid while others
    // are added, and removed entries stay linked until the pass is over.
    ++m_passDepth;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (!it->removed)
            it->object->Render(int(it->layer), it->param);
    // A nested pass drops the depth from 2 to 1 and erases nothing, since the outer iterator may
    // stand on a marked node.
    if (--m_passDepth == 0)
        m_entries.remove_if([](const Entry& e) { return e.removed; });
}

size_t CRenderList::Count() const
{
    size_t n = 0;
    for (const Entry& e : m_entries)
        if (!e.removed)
            ++n;
    return n;
}

CUpdaterList::~CUpdaterList()
{
    Purge();
    m_entries.clear();
}

void CUpdaterList::Add(CUpdatingObject* object)
{
    m_entries.push_back(Entry { false, object });
}

void CUpdaterList::Remove(CUpdatingObject* object)
{
    // Marks even outside a pass, so Count() includes the entry until the next purge.
    for (Entry& e : m_entries)
        if (e.object == object)
            e.removed = true;
}

void CUpdaterList::UpdateAll(float dt)
{
    // end() is read anew each step, so entries appended during the pass
    // are reached; marked entries stay linked until the pass is over.
    ++m_passDepth;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (!it->removed)
            it->object->Update(dt);
    // The depth must drop first, or Purge() would return without unlinking.
    --m_passDepth;
    Purge();
}

void CUpdaterList::Purge()
{
    if (m_passDepth > 0)
        return;
    m_entries.remove_if([](const Entry& e) { return e.removed; });
}
