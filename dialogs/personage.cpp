/*
 * The character dialogue.
 *
 * The thunder runs on its own clock: the flash comes the first time the
 * clock passes 0.1 s (a window of a few hundredths would slip between two
 * frames at 30 frames a second), every thunder line starts the clock anew,
 * and the dialogue's own step after the thunder moves on only from the
 * thunder's line, so a player who read on during it loses no line.
 */
#include "dialogs/personage.h"

#include <cstdlib>
#include <cstring>

#include "effects/particle_system.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/string_table.h"
#include "services/resources/xml_helper.h"

CPersonage* g_personage = nullptr;
CPersonageHost* g_personageHost = nullptr;

namespace {

enum {
    ID_WITH_TEXT = 2,
    ID_PICTURE_BEFORE = 4,
    ID_PICTURE_AFTER = 5,
    ID_PICTURE_OUTRO = 6,
    ID_RUMBLE = 7,
    ID_FLASH = 9,
    ID_FIRST_LINE = 10,
};

const char* const kThunderLine = "2";
// The box the lines are written in.
const double kLeft = 352, kTop = 256, kRight = 902, kBottom = 451;

// Seconds on the thunder clock. The strike adds 0.3 to that clock, so the rumble at 2.0 and the
// end at 4.0 come about 1.7 and 3.7 real seconds after the thunder line appears.
const double kStrikeAt = 0.1;
const double kStrikeJump = 0.3;
const double kRumbleFrom = 2.0;
const double kStrikeLength = 4.0;
const double kWaitLength = 2.0;
const double kSwapTime = 0.5;
const double kLineFade = 0.5;

void NoAfterRender() {}

} // namespace

CPersonage::CPersonage() = default;

CPersonage::~CPersonage()
{
    // Cleared only if it still points here; a dialogue started later has put its own address in it
    // and must keep it.
    if (g_personage == this)
        g_personage = nullptr;
}

void CPersonage::Start(CMessage* owner_, const char* name_)
{
    g_personage = this;
    owner = owner_;
    name = name_ ? name_ : "";
    layout = std::make_unique<CPicturesSet>(this, 0);
    layout->Load("dialogs\\personage.xml");
    layout->SetAfterRenderCallback(NoAfterRender);
    // Has to be known before the lines are read, because a thunder line blocks presses only
    // outside the outro.
    isOutro = name == "Outro";

    char* text = CResourceCache::LoadTextFile("graph\\city\\personage.xml");
    TiXmlDocument doc;
    bool parsed = text && XmlParse(doc, text, std::strlen(text), "graph\\city\\personage.xml");
    std::free(text);
    CFont* font = g_resourceCache ? g_resourceCache->GetFont("FONT_text_italic") : nullptr;
    bool cut = false;
    // If the file is missing or does not parse, the loop does not run and the dialogue has no
    // lines. Entries that share the name are read one after another into the same list of lines,
    // and the last one's pause counts.
    for (const TiXmlElement* p = parsed ? doc.FirstChildElement("Personage") : nullptr; p;
         p = p->NextSiblingElement("Personage")) {
        const char* n = p->Attribute("name");
        if (!n || name != n)
            continue;
        appearDelay = XmlDoubleOr(p, "pause", 0.0, 0.0, 3600.0);
        for (const TiXmlElement* t = p->FirstChildElement("Text"); t; t = t->NextSiblingElement("Text")) {
            if (lineCount >= kMaxLines) {
                cut = true;
                break;
            }
            const int n = lineCount;
            const int id = ID_FIRST_LINE + n;
            const char* txt = XmlAttrText(t, "txt", "");
            bool thunder = std::strcmp(txt, kThunderLine) == 0;
            if (thunder && !isOutro)
                thunderBlocks = true;
            // The thunder mark is replaced by empty text, and that emptiness is what Advance later
            // recognises through LineIsEmpty.
            const char* shown = thunder ? "" : txt;
            layout->AddTextCopy(font, shown, id, kLeft, kTop, kRight, kBottom, 0);
            int lineSpace = XmlIntOr(t, "line_space", 0, -200, 200);
            if (lineSpace != 0)
                layout->SetLineSpace(id, lineSpace);
            layout->SetWrap(id, true);
            // All lines lie on top of each other in the same box. Only the first starts visible;
            // Advance fades the others in one at a time.
            if (n > 0)
                layout->SetAlpha(id, 0);
            layout->SetScale(id, XmlDoubleOr(t, "scale", 1.0, 0.01, 100.0));
            const char* translated = shown;
            double scale = 0;
            int spacing = 0;
            // A translation may bring its own scale and line spacing, which replace the file's
            // values only when they are set: a scale above 0, a spacing other than 0. Empty lines
            // are not looked up.
            if (*shown && g_strings && g_strings->Translate(&translated, &scale, &spacing)) {
                if (scale > 0)
                    layout->SetScale(id, scale);
                if (spacing != 0)
                    layout->SetLineSpace(id, spacing);
                layout->SetText(id, translated);
            }
            ++lineCount;
        }
    }
    if (g_engine && cut)
        g_engine->System_Log("personage %s: lines after the %dth skipped", name.c_str(), kMaxLines);
    if (g_engine)
        g_engine->System_Log("personage %s: %d lines", name.c_str(), lineCount);
    thunderSound = g_soundManager ? g_soundManager->GetSample("thunder.ogg") : nullptr;
}

bool CPersonage::LineIsEmpty(int line) const
{
    const char* t = layout ? layout->GetText(ID_FIRST_LINE + line) : nullptr;
    return !t || !*t;
}

void CPersonage::Advance()
{
    if (current + 1 < lineCount) {
        layout->FadeOutElement(ID_FIRST_LINE + current, kLineFade);
        ++current;
        layout->FadeInElement(ID_FIRST_LINE + current, kLineFade);
        if (LineIsEmpty(current)) {
            // The state, the clock and the flash mark are reset together, so a thunder line
            // reached while an earlier thunder still runs starts it from the beginning.
            thunderState = THUNDER_STRIKE;
            thunderClock = 0;
            m_struck = false;
            m_thunderLine = current;
            layout->FadeOutElement(ID_WITH_TEXT, kLineFade);
        } else {
            layout->FadeInElement(ID_WITH_TEXT, kLineFade);
        }
        return;
    }
    layout->FadeOut(-1);
    // The outro is marked as the fade begins, without waiting for MSG_CLOSED.
    if (isOutro && g_profiles)
        g_profiles->SetOutroStatus();
}

void CPersonage::OnMessage(int code, CPicturesSet* sender)
{
    if (!layout || sender != layout.get())
        return;
    if (code == MSG_DONE) {
        bool thunderRuns = thunderState >= THUNDER_STRIKE && thunderState <= THUNDER_WAIT;
        // In the outro thunderBlocks stays false, so there the player can read on during the
        // thunder.
        if (thunderBlocks && thunderRuns)
            return;
        Advance();
    } else if (code == MSG_CLOSED && owner) {
        // The owner deletes this dialogue while handling the report.
        owner->OnMessage(PERSONAGE_DONE, nullptr);
    }
}

void CPersonage::Update(double dt)
{
    if (!layout)
        return;
    if (thunderState != THUNDER_NONE) {
        thunderClock += dt;
        switch (thunderState) {
        case THUNDER_STRIKE:
            // m_struck limits the flash and the sound to once per thunder, however many updates
            // pass beyond 0.1 s.
            if (!m_struck && thunderClock > kStrikeAt) {
                m_struck = true;
                thunderClock += kStrikeJump;
                layout->FireParticles(ID_FLASH);
                SoundSample_Play(thunderSound);
            }
            if (thunderClock >= kRumbleFrom) {
                const CPictureElement* e = layout->FindElement(ID_RUMBLE);
                const CParticleSystem* rumble = e ? e->Particles() : nullptr;
                // The rumble is fired again whenever its particles have died out, which keeps it
                // going until the strike ends.
                if (rumble && rumble->liveCount == 0)
                    layout->FireParticles(ID_RUMBLE);
            }
            if (thunderClock > kStrikeLength) {
                thunderState = THUNDER_SWAP;
                thunderClock = 0;
            }
            break;
        case THUNDER_SWAP:
            thunderState = THUNDER_WAIT;
            thunderClock = 0;
            // The outro starts from the picture the earlier thunder left behind, so it swaps 5 for
            // 6, while any other dialogue swaps 4 for 5.
            if (isOutro) {
                layout->FadeInElement(ID_PICTURE_OUTRO, kSwapTime);
                layout->FadeOutElement(ID_PICTURE_AFTER, kSwapTime);
            } else {
                layout->FadeInElement(ID_PICTURE_AFTER, kSwapTime);
                layout->FadeOutElement(ID_PICTURE_BEFORE, kSwapTime);
            }
            break;
        case THUNDER_WAIT:
            if (thunderClock > kWaitLength) {
                // Set before Advance, because the next line may be a thunder line too: Advance
                // then sets THUNDER_STRIKE, which a later assignment here would wipe out.
                thunderState = THUNDER_DONE;
                if (current == m_thunderLine)
                    Advance();
            }
            break;
        default:
            break;
        }
    }
    // Counts down once and stops below zero, so FadeIn is called a single time. A pause of 1.0
    // with steps of 0.4 goes 0.6, 0.2, -0.2 and fades in on the third update.
    if (appearDelay >= 0) {
        appearDelay -= dt;
        if (appearDelay < 0)
            layout->FadeIn(-1);
    }
}

bool Personage_StartHosted(const char* name)
{
    if (!g_personageHost)
        return false;
    auto personage = std::make_unique<CPersonage>();
    CPersonage* p = personage.get();
    // The host takes ownership before the start, because the owner that Start needs comes from
    // this call. The plain pointer is taken beforehand, as the unique_ptr is empty after the move;
    // it relies on the host keeping the dialogue alive.
    CMessage* owner = g_personageHost->AdoptPersonage(std::move(personage));
    p->Start(owner, name);
    return true;
}
