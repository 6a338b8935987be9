/*
 * Sets up the harness over the baked content and gives tests ways to click elements, wait for
 * fades and count sound plays. The constructor publishes the string table and loaders through
 * globals, and the destructor withdraws them. Sounds are identified by buffer number:
 * BufferNumberOf finds the number and clears the log, then PlaysOf counts what was logged since.
 */
#include "support/content_world.h"

#include <fstream>

#include "effects/effects_loaders.h"
#include "gui/pictures_set.h"
#include "gui/widget.h"
#include "platform/headless/memory_sound.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/string_table.h"

namespace {

// Ends in a slash because callers append relative paths directly.
std::string TreeDir()
{
    return BinaryDir() + "content/tree/";
}

HeadlessOptions TreeOptions()
{
    HeadlessOptions o;
    o.programFolder = TreeDir();
    return o;
}

} // namespace

// One file that opens decides for the whole tree.
bool ContentTreeBaked()
{
    return std::ifstream(TreeDir() + "dialogs/game.txt").good();
}

void RecordingReceiver::OnMessage(int code, CPicturesSet* sender)
{
    // Recorded before the callback, which may delete the sender; the stored pointers are then good
    // only for comparing.
    codes.push_back(code);
    senders.push_back(sender);
    if (onMessage)
        onMessage(code, sender);
}

ContentWorld::ContentWorld(uint32_t frameMs, bool mainWindow)
    : h(TreeOptions())
{
    h.frameMs = frameMs;
    // The content's particle descriptions load as in the game.
    Effects_InstallResourceLoaders();
    strings = std::make_unique<CStringTable>();
    g_strings = strings.get();
    strings->Load();
    h.cache->LoadFonts();
    sound = h.sound.get();
    soundSystem = Headless_MemorySound(h.env.platform.get());
    // Comes last, once loaders, strings and fonts are in place.
    if (mainWindow)
        h.widgets->SetMainDialog("dialogs\\game.txt", nullptr, nullptr);
}

ContentWorld::~ContentWorld()
{
    // The widgets go first, while the strings and loaders still exist; the global is cleared
    // before its table is freed.
    h.widgets->Clear();
    g_resourceLoaders = CResourceLoaders();
    g_strings = nullptr;
    strings.reset();
}

bool ContentWorld::ElementCentre(const CPicturesSet* set, int id, int* x, int* y)
{
    const CPictureElement* e = set ? set->FindElement(id) : nullptr;
    if (!e)
        return false;
    // Hit rectangles are relative to the set: at position (100, 50), a rectangle from (10, 20) to
    // (30, 40) gives (120, 80).
    double ox = 0, oy = 0;
    set->GetPosition(0, &ox, &oy);
    *x = int(ox + (e->hitLeft + e->hitRight) / 2);
    *y = int(oy + (e->hitTop + e->hitBottom) / 2);
    return true;
}

bool ContentWorld::Click(const CPicturesSet* set, int id, int frames)
{
    int x, y;
    if (!ElementCentre(set, id, &x, &y))
        return false;
    // The point is copied now and clicked in a later frame, so a set still moving would be hit at
    // its old place.
    h.At(1, [this, x, y] { h.Windows().Click(x, y); });
    h.RunFrames(frames);
    return true;
}

bool ContentWorld::RunUntilShown(const CPicturesSet* set)
{
    return h.RunUntil([set] { return set->Alpha() == 1.0; }, 200);
}

// Call it before the sound that is to be counted, as it wipes earlier Play events.
int ContentWorld::BufferNumberOf(CSoundSample* sample)
{
    if (!sample || !sample->Buffer() || !soundSystem)
        return 0;
    // Moving the play cursor to where it is changes nothing but is logged
    // with the buffer's number.
    soundSystem->log->Clear();
    SoundBuffer* b = sample->Buffer();
    b->SetPosition(b->GetPosition());
    std::vector<MemorySoundEvent> events = soundSystem->log->Events();
    soundSystem->log->Clear();
    return events.empty() ? 0 : events.back().buffer;
}

// Leaves the log alone, so repeated calls give a running total.
int ContentWorld::PlaysOf(int buffer)
{
    int n = 0;
    for (const MemorySoundEvent& e : soundSystem->log->Events())
        if (e.kind == MemorySoundEvent::Play && e.buffer == buffer)
            ++n;
    return n;
}
