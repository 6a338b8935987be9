/*
 * Runs the two start-up screens, each a command sink paired with one widget in the main window.
 * The logo widget steps through timed phases and draws a black cover that thins and thickens with
 * alpha; the loading widget handles one entry of its list per Update and then waits for a click.
 * Either widget ends its screen by sending its id as a command through its owner, and the sink's
 * OnCommand answers by clearing running.
 */
#include "shell/logo_gui.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "gui/draw.h"
#include "gui/pictures_set.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "services/media/sound_manager.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"

namespace {

struct PhaseStep {
    double duration;
    int fade; // +1 fading in, 0 holding, -1 fading out
};

// Folder pictures use phases 0..2, the maker's logo 3..5.
const PhaseStep kPhases[6] = { { 1.0, 1 }, { 0.9, 0 }, { 1.0, -1 }, { 1.75, 1 }, { 0.85, 0 }, { 1.25, -1 } };

void VideoModeSize(int* w, int* h)
{
    *w = g_settings ? g_settings->VideoModeW : 1366;
    *h = g_settings ? g_settings->VideoModeH : 768;
}

} // namespace

// ---------------------------------------------------------------------------
// Logo screen

bool CLogoGUI::Start()
{
    if (!g_widgetManager)
        return false;
    auto* window = new CWidgetMainWnd();
    g_widgetManager->SetMainWindow(window); // retires the current one
    window->Load("dialogs\\logogui.txt");
    window->sink = this;

    running = true;
    g_engine->System_SetStateBool(ENGINE_DONTSUSPEND, true);

    m_widget = new CLogoWidget(this);
    window->AddWidget(m_widget);
    return true;
}

void CLogoGUI::OnCommand(int, int command, int, CWidgetWnd*)
{
    if (command != CLogoWidget::kId && command != CMD_CANCEL)
        return;
    // Only the fade-in of a folder picture holds the command back. Ending in any other phase drops
    // all that is left, so a click on the first picture skips the maker's logo too.
    if (m_widget && m_widget->phase == 0)
        return;
    running = false;
}

CLogoWidget::CLogoWidget(CLogoGUI* gui)
    : m_gui(gui)
{
    id = kId;
    z = 100;
    VideoModeSize(&w, &h);
    if (g_resourceCache)
        makerLogo = g_resourceCache->GetTexture("graph\\logo\\KVT_Logo.jpg", false);
    CollectPictures();
    // Without folder pictures the run starts at the maker's logo, so index never points into the
    // empty list.
    if (pictures.empty())
        phase = 3;
}

CLogoWidget::~CLogoWidget()
{
    // The sink is dereferenced here, so it has to outlive the widget. Its pointer is cleared only
    // if it still means this widget.
    if (m_gui && m_gui->m_widget == this)
        m_gui->m_widget = nullptr;
    if (g_resourceCache) {
        for (Picture& p : pictures)
            g_resourceCache->ReleaseTexture(p.texture);
        g_resourceCache->ReleaseTexture(makerLogo);
    }
}

// The folder is listed with the platform's path, but the cache is asked for a "logo\" path. A
// picture the cache cannot supply is left out, so each stored texture is non-null.
void CLogoWidget::CollectPictures()
{
    if (!g_platform || !g_resourceCache)
        return;
    const std::string folder = g_platform->files->ProgramFolder() + "logo/";
    for (const char* pattern : { "*.png", "*.jpg" }) {
        for (const DirEntry& e : g_platform->files->Enumerate(folder + pattern)) {
            if (e.isFolder)
                continue;
            std::string path = "logo\\" + e.name;
            if (CTexture* t = g_resourceCache->GetTexture(path.c_str(), false))
                pictures.push_back(Picture { path, t });
        }
    }
    // Merges the PNG and JPG finds into one order by byte value, not by number: "10.png" comes
    // before "2.png".
    std::stable_sort(pictures.begin(), pictures.end(),
        [](const Picture& a, const Picture& b) { return std::strcmp(a.path.c_str(), b.path.c_str()) < 0; });
}

void CLogoWidget::Update(float dt, bool)
{
    if (phase >= 6)
        return;
    elapsed += dt;
    const PhaseStep& step = kPhases[phase];
    if (elapsed < step.duration) {
        // Phase 3 at 0.35 s gives 0.35 / 1.75 = 0.2; phase 2 at 0.25 s gives 1 - 0.25 = 0.75; a
        // holding phase gives 1.
        alpha = step.fade > 0 ? elapsed / step.duration : step.fade < 0 ? 1.0 - elapsed / step.duration : 1.0;
        return;
    }
    // Time beyond the phase's end is dropped and one call advances one phase at most: a 3 s frame
    // in phase 0 leads to phase 1, not further.
    elapsed = 0;
    switch (phase) {
    case 0: alpha = 1; phase = 1; break;
    case 1: phase = 2; break;
    case 2:
        alpha = 0;
        // With two pictures, index goes 0 to 1 and phase returns to 0; the next time index becomes
        // 2 and phase 3 starts the maker's logo.
        ++index;
        phase = index < int(pictures.size()) ? 0 : 3;
        break;
    case 3: alpha = 1; phase = 4; break;
    case 4: phase = 5; break;
    case 5:
        alpha = 0;
        // Set before the command goes out, so later updates return at the top and the command is
        // not sent again from here.
        phase = 6;
        if (owner)
            owner->SendCommand(id, 1);
        break;
    default: break;
    }
}

void CLogoWidget::OnMouseDown(double, double)
{
    // Clicks count only while a picture is held at full brightness; during fades they are ignored.
    if ((phase == 1 || phase == 4) && owner)
        owner->SendCommand(id, 1);
}

void CLogoWidget::Render()
{
    if (!g_engine)
        return;
    if (phase >= 3) {
        DrawTexturedRect(makerLogo, 0, 0, 1366, 768);
    } else if (index < int(pictures.size())) {
        DrawTexturedRect(pictures[size_t(index)].texture, left, top, right, bottom);
    }
    // The fade is a black rectangle over the picture with opacity 1 - alpha: alpha 0.25 draws
    // black at 0.75. The shift puts that byte into the colour's top eight bits and leaves the rest
    // zero.
    if (alpha < 1) {
        uint32_t a = AlphaToByte(1.0 - alpha);
        DrawTexturedRect(nullptr, left, top, right, bottom, a << 24);
    }
}

// ---------------------------------------------------------------------------
// Loading screen

bool CLoadingGUI::Start()
{
    running = true;
    if (g_soundManager)
        clickSample = g_soundManager->GetSample("mouse_click.ogg");
    g_engine->System_SetStateBool(ENGINE_DONTSUSPEND, true);
    bool loaded = g_widgetManager && g_widgetManager->SetMainDialog("dialogs\\loading.txt", this, nullptr);
    CWidgetMainWnd* window = g_widgetManager ? g_widgetManager->MainWindow() : nullptr;
    if (!window)
        return false;
    // The sink is set only by a good load; the loading must end all the same.
    window->sink = this;
    auto* widget = new CLoadingScreenWidget();
    if (widget->Start())
        window->AddWidget(widget);
    else
        delete widget;
    return loaded;
}

void CLoadingGUI::OnCommand(int, int command, int argument, CWidgetWnd*)
{
    if (command != CLoadingScreenWidget::kId || argument != 1)
        return;
    // Update already does this after the last list entry; an empty list never gets there, so it is
    // done here as well.
    g_engine->System_SetStateBool(ENGINE_DONTSUSPEND, false);
    running = false;
    if (clickSample)
        clickSample->Play(0);
}

CLoadingScreenWidget::CLoadingScreenWidget()
{
    id = kId;
    z = 1000;
}

CLoadingScreenWidget::~CLoadingScreenWidget()
{
    delete layout;
}

bool CLoadingScreenWidget::Start()
{
    if (g_resourceCache)
        g_resourceCache->LoadFonts();
    if (g_soundManager) {
        g_soundManager->ApplySettingsVolumes();
        g_soundManager->SetMusic(MUSIC_MENU, 1500);
    }
    id = kId;
    z = 1000;
    x = y = 0;
    VideoModeSize(&w, &h);
    countdown = 0;
    progress = 0;
    count = 0;

    layout = new CPicturesSet(nullptr, 0);
    layout->Load("graph\\loading\\loading.xml");
    layout->SetVisiblePart(22, 0, 0, 0, 1.0);
    layout->FadeIn(-1);

    // The text buffer belongs to the caller and is freed once parsed. The parsed nodes live in
    // list, and current points into them, so list must stay unchanged while loading runs.
    if (char* text = CResourceCache::LoadTextFile("reslist.xml")) {
        XmlParse(list, text, std::strlen(text), "reslist.xml");
        std::free(text);
    }
    current = list.FirstChildElement();
    total = 1;
    if (const TiXmlElement* t = list.FirstChildElement("total"))
        total = XmlIntOr(t, "val", 1);
    // A list that gives a total of 0 or less counts as 1: no division by zero.
    if (total <= 0)
        total = 1;
    return true;
}

void CLoadingScreenWidget::Process(const TiXmlElement* e)
{
    const char* kind = e->Value();
    const char* file = e->Attribute("file");
    CResourceCache* cache = g_resourceCache;
    if (!cache)
        return;
    // Handled before the check for "file", because a texture pack is named by "subdef" instead.
    if (std::strcmp(kind, "texpack") == 0) {
        if (const char* subdef = e->Attribute("subdef"))
            cache->LoadTexturePack(subdef);
        return;
    }
    if (!file)
        return;
    if (std::strcmp(kind, "texture") == 0)
        cache->GetTexture(file, false);
    else if (std::strcmp(kind, "scn") == 0)
        cache->GetScene(file);
    else if (std::strcmp(kind, "bpsparam") == 0)
        cache->GetBeamParticleDesc(file);
    else if (std::strcmp(kind, "cpsparam") == 0)
        cache->GetCpsParticleDesc(file);
    else if (std::strcmp(kind, "psparam") == 0)
        cache->GetParticleDesc(file);
    else if (std::strcmp(kind, "bytes") == 0)
        cache->GetBytes(file, false);
    else if (std::strcmp(kind, "sound") == 0 && g_soundManager)
        g_soundManager->GetSample(file);
}

// Ends the list and lets a click count from now on. The layout swaps elements 20 and 22, which
// fade out, for the flashing element 21.
void CLoadingScreenWidget::Finish()
{
    done = true;
    if (g_soundManager)
        g_soundManager->ApplySettingsVolumes();
    if (layout) {
        layout->FadeOutElement(20, 0.5);
        layout->FadeOutElement(22, 0.5);
        layout->StartFlash(21, 1.0, 0, 1.0);
    }
}

void CLoadingScreenWidget::Update(float dt, bool)
{
    if (!done) {
        // Reached one update after the last entry, or at once for an empty list. Progress is
        // forced to 1 even when the entries' values did not add up to the total.
        if (!current) {
            progress = 1;
            Finish();
            countdown = 0;
        } else {
            Process(current);
            // The "total" element is itself in the list but adds nothing. Other entries add their
            // "val", or 1 without one: with a total of 200, entries worth 50 so far give 0.25.
            if (std::strcmp(current->Value(), "total") != 0) {
                // The running total saturates rather than overflowing.
                count = XmlToInt(static_cast<long long>(count) + XmlIntOr(current, "val", 1));
                progress = std::clamp(double(count) / double(total), 0.0, 1.0);
            }
            current = current->NextSiblingElement();
            if (!current)
                g_engine->System_SetStateBool(ENGINE_DONTSUSPEND, false);
        }
        if (layout)
            layout->SetVisiblePart(22, 0, progress, 0, 1.0);
    }
    // A countdown of 0 means no click yet, so the screen waits here without limit.
    if (done && countdown > 0) {
        countdown -= dt;
        if (countdown <= 0) {
            countdown = 0;
            if (owner)
                owner->SendCommand(id, 1);
        }
    }
}

void CLoadingScreenWidget::OnMouseDown(double, double)
{
    // A click leaves 0.1 s before the command; another one restarts it. With dt 0.04 it runs 0.06,
    // 0.02, -0.02, so the third update sends the command.
    if (done)
        countdown = 0.1;
}
