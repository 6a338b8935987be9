#include "gui/render_list.h"

CRenderList* g_renderList = nullptr;
CUpdaterList* g_updaters = nullptr;

void CRenderList::Add(CRenderable* object, int layer, void* param)
{
    const uint32_t l = uint32_t(layer);
    if (m_entries.empty() || l >= m_entries.back().layer) {
        m_entries.push_back(Entry { object, l, param });
        return;
    }
    for (auto it = m_entries.end(); it != m_entries.begin();) {
        --it;
        if (it->layer <= l) {
            m_entries.insert(std::next(it), Entry { object, l, param });
            return;
        }
    }
    m_entries.push_front(Entry { object, l, param });
}

void CRenderList::RemoveObject(CRenderable* object)
{
    m_entries.remove_if([object](const Entry& e) { return e.object == object; });
}

void CRenderList::RemoveEntry(CRenderable* object, int layer, void* param)
{
    const uint32_t l = uint32_t(layer);
    m_entries.remove_if([&](const Entry& e) { return e.object == object && e.layer == l && e.param == param; });
}

void CRenderList::RenderAll()
{
    for (const Entry& e : m_entries)
        e.object->Render(int(e.layer), e.param);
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
    for (Entry& e : m_entries)
        if (e.object == object)
            e.removed = true;
}

void CUpdaterList::UpdateAll(float dt)
{
    // end() is read anew each step, so entries appended during the pass
    // are reached; marked entries stay linked until the pass is over.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (!it->removed)
            it->object->Update(dt);
    Purge();
}

void CUpdaterList::Purge()
{
    m_entries.remove_if([](const Entry& e) { return e.removed; });
}
