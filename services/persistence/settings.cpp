/*
 * Settings and video-mode switching.
 *
 * "Settings.dat" is an INI file of decimal integers:
 *   [Audio]    SoundVol (99), MusicVol (62)
 *   [Graphics] VideoModeW, VideoModeH (written only), Fullscreen (1),
 *              Widescreen (1), CustomCursor (1)
 * written in that order. Any non-zero number is true.
 *
 * A switch between full screen and window is only recorded where it is
 * asked for (input, the options dialog, the engine finding a device that
 * must be reset, the engine's windowed fallback at start-up) and carried out
 * once at the end of the frame callback. When the reset fails in full
 * screen, the game tells the player, falls back to a window and saves that
 * choice, so the next start opens in a window.
 */
#include "services/persistence/settings.h"

#include <climits>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "platform/gfx_device.h"
#include "platform/ini.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "services/resources/xml_helper.h"

SettingsHooks g_settingsHooks;
CSettings* g_settings = nullptr;

namespace {

void Call(void (*hook)())
{
    if (hook)
        hook();
}

} // namespace

CSettings::CSettings() = default;

void CSettings::MakeFilePath()
{
    m_path.clear();
    if (!g_platform || !g_platform->files)
        return;
    // UserFolder creates the per-user folder; empty when it cannot.
    std::string folder = g_platform->files->UserFolder();
    if (folder.empty())
        folder = g_platform->files->ProgramFolder();
    m_path = folder + "Settings.dat";
}

bool CSettings::Init()
{
    MakeFilePath();
    Load();
    if (g_engine) {
        g_engine->System_SetStateBool(ENGINE_WINDOWED, !Fullscreen);
        g_engine->System_SetStateBool(ENGINE_WIDESCREEN, Widescreen);
        g_engine->System_SetStateInt(ENGINE_SCREENWIDTH, VideoModeW);
        g_engine->System_SetStateInt(ENGINE_SCREENHEIGHT, VideoModeH);
        g_engine->System_SetStateInt(ENGINE_SCREENBPP, 32);
    }
    return true;
}

bool CSettings::Load()
{
    SoundVol = ReadInt("Audio", "SoundVol", 99);
    MusicVol = ReadInt("Audio", "MusicVol", 62);
    VideoModeW = 1366;
    VideoModeH = 768;
    Fullscreen = ReadInt("Graphics", "Fullscreen", 1) != 0;
    Widescreen = ReadInt("Graphics", "Widescreen", 1) != 0;
    CustomCursor = ReadInt("Graphics", "CustomCursor", 1) != 0;
    return true;
}

bool CSettings::Save()
{
    if (m_path.empty())
        return true;
    // All seven keys go into the file in one rewrite, so that a crash
    // half-way leaves the old file whole rather than a mix of old and new.
    const struct {
        const char* section;
        const char* key;
        int value;
    } keys[] = {
        { "Audio", "SoundVol", SoundVol },
        { "Audio", "MusicVol", MusicVol },
        { "Graphics", "VideoModeW", VideoModeW },
        { "Graphics", "VideoModeH", VideoModeH },
        { "Graphics", "Fullscreen", Fullscreen ? 1 : 0 },
        { "Graphics", "Widescreen", Widescreen ? 1 : 0 },
        { "Graphics", "CustomCursor", CustomCursor ? 1 : 0 },
    };
    char text[std::size(keys)][16];
    std::vector<PlatformIniValue> values;
    for (size_t i = 0; i < std::size(keys); ++i) {
        std::snprintf(text[i], sizeof(text[i]), "%d", keys[i].value);
        values.push_back(PlatformIniValue { keys[i].section, keys[i].key, text[i] });
    }
    PlatformIni_WriteStrings(m_path, values);
    return true;
}

int CSettings::ReadInt(const char* section, const char* key, int def) const
{
    if (m_path.empty())
        return def;
    // The profile functions read a number at the start of the value, as the
    // file always allowed, but wrap one beyond 32 bits around, which turns
    // 99999999999 into some other volume: such a value keeps the default.
    std::string text = PlatformIni_ReadString(m_path, section, key, "");
    int n = 0;
    const char* why = nullptr;
    if (XmlParseInt(text.c_str(), &n, INT_MIN, INT_MAX, XML_LEADING | XML_CLAMP, &why) && why) {
        if (g_engine)
            g_engine->System_Log("Settings.dat: [%s] %s=\"%.40s\" refused: %s, default %d kept", section, key,
                                 text.c_str(), why, def);
        return def;
    }
    return PlatformIni_ReadInt(m_path, section, key, def);
}

void CSettings::WriteInt(const char* section, const char* key, int value) const
{
    if (m_path.empty())
        return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    PlatformIni_WriteString(m_path, section, key, text);
}

bool CSettings::OnInputEvent(const engineInputEvent* event)
{
    if (!event)
        return false;
    if (event->type == INPUT_KEYDOWN && event->key == VK_RETURN && (event->flags & ENGINE_INP_ALT)) {
        // Holding Alt+Enter repeats the key; only the first press switches,
        // so the mode does not flip back and forth. The repeats are still
        // taken, so the widgets never see them as Enter.
        if (event->flags & ENGINE_INP_REPEAT)
            return true;
        if (Fullscreen && !CanWorkInWindowedMode)
            return true;
        Fullscreen = !Fullscreen;
    } else if (event->type == INPUT_CAPTIONDBLCLK) {
        Fullscreen = true;
    } else {
        return false;
    }
    Save();
    m_pending = true;
    return true;
}

void CSettings::SetVideoMode(int width, int height, bool fullscreen, bool widescreen)
{
    VideoModeW = width;
    VideoModeH = height;
    Fullscreen = fullscreen;
    Widescreen = widescreen;
    m_pending = true;
}

void CSettings::ApplyPendingVideoMode()
{
    if (!m_pending)
        return;
    m_pending = false;
    if (!g_engine)
        return;
    g_engine->System_SetStateBool(ENGINE_WIDESCREEN, Widescreen);
    g_engine->System_SetStateInt(ENGINE_SCREENWIDTH, VideoModeW);
    g_engine->System_SetStateInt(ENGINE_SCREENHEIGHT, VideoModeH);
    if (!CanWorkInWindowedMode)
        Fullscreen = true;
    g_engine->System_SetStateBool(ENGINE_WINDOWED, !Fullscreen);
    // Where no window is allowed there is nothing to fall back to: the
    // notice would only come back every frame.
    if (!g_engine->ResetDevice() && Fullscreen && CanWorkInWindowedMode) {
        g_engine->System_ShowWindowedFallback();
        Fullscreen = false;
        g_engine->System_SetStateBool(ENGINE_WINDOWED, true);
        Save();
        g_engine->ResetDevice();
    }
    DiscardManagedResources();
    Call(g_settingsHooks.rescaleFonts);
    Call(g_settingsHooks.screenResized);
    Call(g_settingsHooks.updateCursorScale);
}

void CSettings::SetVolumes(int sound, int music)
{
    SoundVol = sound;
    MusicVol = music;
    Call(g_settingsHooks.applySoundVolumes);
}

void CSettings::SetCustomCursor(bool on)
{
    CustomCursor = on;
    Call(g_settingsHooks.updateSystemCursor);
}

bool IsFullscreen()
{
    return g_engine && !g_engine->System_GetStateBool(ENGINE_WINDOWED);
}

void DiscardManagedResources()
{
    if (!g_engine)
        return;
    GfxDevice* device = nullptr;
    GfxVertexBuffer* vertexBuffer = nullptr;
    if (!g_engine->Gfx_GetDevice(&device, &vertexBuffer) || !device)
        return;
    device->ResourceManagerDiscardBytes(0); // 0: all of them
    g_engine->Gfx_RestoreRenderState();
}

void Settings_SetVideoMode(int width, int height, bool fullscreen, bool widescreen)
{
    if (g_settings)
        g_settings->SetVideoMode(width, height, fullscreen, widescreen);
}

void Settings_Save()
{
    if (g_settings)
        g_settings->Save();
}

bool Settings_Fullscreen()
{
    return g_settings && g_settings->Fullscreen;
}
