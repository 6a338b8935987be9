/*
 * Player profiles: "Profiles.dat", the set of profiles and the stage table.
 *
 * "Profiles.dat" is an XML file in the per-user folder: a declaration, one
 * top-level "meta" element whose "active" is the index of the active
 * profile, then one top-level "profile" element per player in order. A
 * profile's scalar fields are attributes; its sparse arrays are child
 * elements ("buildings", "achievement", "level", "hintstatus",
 * "GhostStatus", "RandomCoinStatus"), one per non-zero entry. The writer
 * emits attributes and children in one fixed order, so that a file read and
 * written again gives the same bytes.
 *
 * The file holds every player's progress, and losing it is the worst thing
 * the game can do, so:
 * - a save goes to a temporary file that is flushed and renamed over the old
 *   one; a save that fails leaves the old file whole;
 * - a file that exists but cannot be read, or does not parse, or from which
 *   a profile record had to be dropped, is renamed aside
 *   ("Profiles.dat.broken", then ".broken2" ...) before the first save
 *   replaces it; when that rename fails, nothing is written over it;
 * - a broken record (a "meta" without a usable "active", a profile whose
 *   name is taken) is skipped and reading goes on, so that the profiles
 *   after it survive the next save;
 * - numbers are read through the checked readers: integers saturating (and,
 *   as the file always allowed, with any text after the digits ignored),
 *   play times refused unless finite and within kMaxPlaySeconds (the default
 *   is kept); all are written in the C locale, doubles with "%f"; indices
 *   read from the file are checked before they index anything.
 */
#include "services/persistence/profiles.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "services/resources/string_table.h"
#include "services/resources/xml_helper.h"

CProfiles* g_profiles = nullptr;

namespace {

const char kProfilesFile[] = "Profiles.dat";
const char kStageListFile[] = "level\\levels.xml";
const char kAsideSuffix[] = ".broken";
const char kSavedBesideSuffix[] = ".saved";
const int kMaxAsideNames = 99;

void Log(const char* format, ...)
{
    if (!g_engine)
        return;
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof(buf), format, args);
    va_end(args);
    g_engine->System_Log("%s", buf);
}

enum class WriteAs {
    Value,       // the value in decimal
    Flag,        // 1 when non-zero, else 0
    OnlyWhenSet, // "1" when non-zero; left out when zero
};

struct IntAttr {
    const char* name;
    int CProfile::*field;
    int absent; // the value read when a profile element lacks the attribute
    WriteAs write;
};

// Every integer attribute of a profile element, in the order written (after
// "name"; "TotalTime" and "TimeInLevel" follow them).
const IntAttr kIntAttrs[] = {
    { "level", &CProfile::level, 1, WriteAs::Value },
    { "Completed", &CProfile::completed, 0, WriteAs::OnlyWhenSet },
    { "CoinsCount", &CProfile::coinsCount, 30, WriteAs::Value },
    { "TotalCoinsCount", &CProfile::totalCoinsCount, 0, WriteAs::Value },
    { "Status", &CProfile::status, 0, WriteAs::Value },
    { "TotalBonusUsed", &CProfile::totalBonusUsed, 0, WriteAs::Value },
    { "CityPosition", &CProfile::cityPosition, 1366, WriteAs::Value },
    { "AddedTime", &CProfile::addedTime, 0, WriteAs::Value },
    { "AddedMoves", &CProfile::addedMoves, 0, WriteAs::Value },
    { "OopsHintCount", &CProfile::oopsHintCount, 0, WriteAs::Value },
    { "TimedMode", &CProfile::timedMode, 0, WriteAs::Flag },
    { "MovesLimitMode", &CProfile::movesLimitMode, 0, WriteAs::Flag },
    { "InitStatus", &CProfile::initStatus, 1, WriteAs::Value },
    { "OutroStatus", &CProfile::outroStatus, 0, WriteAs::Value },
    { "HogCompleted", &CProfile::hogCompleted, 0, WriteAs::Value },
    { "SolitaireCompleted", &CProfile::solitaireCompleted, 0, WriteAs::Value },
    { "BarrelLevelCompleted", &CProfile::barrelLevelCompleted, 0, WriteAs::Value },
    { "GreatTimingCounter", &CProfile::greatTimingCounter, 0, WriteAs::Value },
    { "ComboCount", &CProfile::comboCount, 0, WriteAs::Value },
    { "SkipSolitairesCount", &CProfile::skipSolitairesCount, 0, WriteAs::Value },
    { "SkipMahjongCount", &CProfile::skipMahjongCount, 0, WriteAs::Value },
    { "WasChallengeMode", &CProfile::wasChallengeMode, 0, WriteAs::Value },
    { "LastBuilding", &CProfile::lastBuilding, 0, WriteAs::Value },
    { "Season", &CProfile::season, 0, WriteAs::Value },
    { "Clouds", &CProfile::clouds, 0, WriteAs::Value },
    { "Rain", &CProfile::rain, 0, WriteAs::Value },
    { "Rainbow", &CProfile::rainbow, 0, WriteAs::Value },
    { "CurrentDate", &CProfile::currentDate, 1, WriteAs::Value },
    { "Fog", &CProfile::fog, 0, WriteAs::Value },
    { "Illumination", &CProfile::illumination, 1, WriteAs::Value },
    { "Snow", &CProfile::snow, 0, WriteAs::Value },
    { "EnabledHints", &CProfile::enabledHints, 1, WriteAs::Value },
    { "MahjongCompleted", &CProfile::mahjongCompleted, 0, WriteAs::Value },
    { "SnowInM3", &CProfile::snowInM3, 1, WriteAs::Value },
    { "KapljaHintCount", &CProfile::kapljaHintCount, 0, WriteAs::Value },
    { "KeyHintCount", &CProfile::keyHintCount, 0, WriteAs::Value },
    { "HalfHintCount", &CProfile::halfHintCount, 0, WriteAs::Value },
};

struct FlagSet {
    const char* name;
    int (CProfile::*flags)[kProfileFlags];
};

// The flag sets, in the order written.
const FlagSet kFlagSets[] = {
    { "hintstatus", &CProfile::hintStatus },
    { "GhostStatus", &CProfile::ghostStatus },
    { "RandomCoinStatus", &CProfile::randomCoinStatus },
};

// Play times beyond this (about 31,700 years) or not finite are refused.
constexpr double kMaxPlaySeconds = 1.0e12;

// An integer of the file: saturating, leading digits taken.
bool ReadInt(const TiXmlElement* e, const char* name, int* out)
{
    return XmlReadInt(e, name, out, INT_MIN, INT_MAX, XML_LEADING | XML_CLAMP);
}

int IntOr(const TiXmlElement* e, const char* name, int def)
{
    return XmlIntOr(e, name, def, INT_MIN, INT_MAX, XML_LEADING | XML_CLAMP);
}

double SecondsOr(const TiXmlElement* e, const char* name, double def)
{
    return XmlDoubleOr(e, name, def, -kMaxPlaySeconds, kMaxPlaySeconds, XML_LEADING);
}

void ReadChild(CProfile& p, const TiXmlElement* c)
{
    const char* kind = c->Value();
    int id = 0;
    if (std::strcmp(kind, "buildings") == 0) {
        if (ReadInt(c, "id", &id) && id >= 0 && id < kProfileBuildings)
            p.buildings[id] = IntOr(c, "value", 0);
    } else if (std::strcmp(kind, "achievement") == 0) {
        if (ReadInt(c, "id", &id) && id >= 0 && id < kProfileAchievements)
            p.achievement[id] = IntOr(c, "value", 0) != 0 ? 2 : 0;
    } else if (std::strcmp(kind, "level") == 0) {
        if (ReadInt(c, "num", &id) && id >= 1 && id <= kProfileLevels) {
            p.moves[id - 1] = IntOr(c, "moves", 0);
            p.time[id - 1] = IntOr(c, "time", 0);
            p.onceCheckpoint[id - 1] = IntOr(c, "OnceCheckpoint", 0);
        }
    } else {
        for (const FlagSet& set : kFlagSets) {
            if (std::strcmp(kind, set.name) == 0) {
                if (ReadInt(c, "num", &id) && id >= 0 && id < kProfileFlags)
                    (p.*set.flags)[id] = 1;
                return;
            }
        }
    }
}

// A profile from its element; null when it has no name.
std::unique_ptr<CProfile> ReadProfile(const TiXmlElement* e)
{
    const char* name = e->Attribute("name");
    if (!name)
        return nullptr;
    auto p = std::make_unique<CProfile>(name, IntOr(e, "TimedMode", 0));
    for (const IntAttr& a : kIntAttrs)
        p.get()->*a.field = IntOr(e, a.name, a.absent);
    // No stage table is longer than this; a level outside it names no stage.
    if (p->level < 1)
        p->level = 1;
    if (p->level > kMaxStages)
        p->level = kMaxStages;
    // A huge or non-finite time was written back cut short by the old
    // format buffer and then read as another number; it keeps its default.
    p->totalTime = SecondsOr(e, "TotalTime", 0.0);
    p->timeInLevel = SecondsOr(e, "TimeInLevel", 0.0);
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        ReadChild(*p, c);
    return p;
}

TiXmlElement* WriteProfile(const CProfile& p)
{
    auto* e = new TiXmlElement("profile");
    e->SetAttribute("name", p.name.c_str());
    for (const IntAttr& a : kIntAttrs) {
        int v = p.*a.field;
        switch (a.write) {
        case WriteAs::Value:
            e->SetAttribute(a.name, v);
            break;
        case WriteAs::Flag:
            e->SetAttribute(a.name, v != 0 ? 1 : 0);
            break;
        case WriteAs::OnlyWhenSet:
            if (v != 0)
                e->SetAttribute(a.name, 1);
            break;
        }
    }
    XmlSetDouble(e, "TotalTime", p.totalTime);
    XmlSetDouble(e, "TimeInLevel", p.timeInLevel);

    for (int i = 0; i < kProfileBuildings; ++i) {
        if (p.buildings[i] != 0) {
            auto* c = new TiXmlElement("buildings");
            c->SetAttribute("id", i);
            c->SetAttribute("value", p.buildings[i]);
            e->LinkEndChild(c);
        }
    }
    for (int i = 0; i < kProfileAchievements; ++i) {
        if (p.achievement[i] != 0) {
            auto* c = new TiXmlElement("achievement");
            c->SetAttribute("id", i);
            c->SetAttribute("value", p.achievement[i]);
            e->LinkEndChild(c);
        }
    }
    for (int i = 0; i < kProfileLevels; ++i) {
        if (p.moves[i] != 0 || p.time[i] != 0) {
            auto* c = new TiXmlElement("level");
            c->SetAttribute("num", i + 1);
            c->SetAttribute("moves", p.moves[i]);
            c->SetAttribute("time", p.time[i]);
            c->SetAttribute("OnceCheckpoint", p.onceCheckpoint[i]);
            e->LinkEndChild(c);
        }
    }
    for (const FlagSet& set : kFlagSets) {
        for (int i = 0; i < kProfileFlags; ++i) {
            if ((p.*set.flags)[i] != 0) {
                auto* c = new TiXmlElement(set.name);
                c->SetAttribute("num", i);
                e->LinkEndChild(c);
            }
        }
    }
    return e;
}

// Keeps the file at path under the first free name of path + ".broken",
// ".broken2" ... True when it is kept (or was not there). The file is
// copied, not moved: it stays in place until the save's own atomic rename
// replaces it, so that a crash in between leaves the old file rather than
// none, and the next start still reads the records it can. Only a file
// that cannot even be read is moved.
bool KeepAside(PlatformFiles& files, const std::string& path)
{
    if (!files.Exists(path))
        return true;
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        std::string aside = path + kAsideSuffix;
        if (n > 1)
            aside += std::to_string(n);
        if (files.Exists(aside))
            continue;
        std::vector<uint8_t> bytes;
        const bool kept = files.ReadFile(path, bytes) ? files.WriteFileAtomic(aside, bytes.data(), bytes.size())
                                                      : files.Rename(path, aside);
        if (!kept)
            return false;
        Log("Profiles: kept the unreadable %s aside as %s", path.c_str(), aside.c_str());
        return true;
    }
    return false;
}

// The first name of path + ".saved", ".saved2" ... that no file has; empty
// when all are taken.
std::string FreeNameBeside(PlatformFiles& files, const std::string& path)
{
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        std::string name = path + kSavedBesideSuffix;
        if (n > 1)
            name += std::to_string(n);
        if (!files.Exists(name))
            return name;
    }
    return std::string();
}

void TellSavedBeside(const std::string& path, const std::string& beside)
{
    std::string text = std::string("The player profiles file \"") + path
        + "\" is damaged and could not be moved out of the way, so it is left as it is. "
          "Your progress is saved in \""
        + beside + "\" instead.";
    std::fprintf(stderr, "Quillmoor6: %s\n", text.c_str());
    if (g_platform && g_platform->dialogs)
        g_platform->dialogs->MessageBox(text.c_str(), "Quillmoor6", MessageBoxIcon::Warning);
}

} // namespace

CProfile::CProfile(const char* name_, int timedMode_)
    : timedMode(timedMode_)
    , name(name_ ? name_ : "")
{
}

CProfiles::CProfiles() = default;
CProfiles::~CProfiles() = default;

// ---- the file ----

std::string CProfiles::MakeFilePath()
{
    if (!g_platform || !g_platform->files)
        return std::string();
    std::string folder = g_platform->files->UserFolder();
    if (folder.empty())
        folder = g_platform->files->ProgramFolder();
    return folder + kProfilesFile;
}

bool CProfiles::ProfileFileExists()
{
    std::string path = MakeFilePath();
    if (path.empty())
        return false;
    std::vector<uint8_t> bytes;
    if (!g_platform->files->ReadFile(path, bytes))
        return false;
    TiXmlDocument doc;
    return XmlParse(doc, bytes.data(), bytes.size());
}

void CProfiles::Load()
{
    LoadStageList();

    m_profiles.clear();
    m_activeIndex = -1;
    m_keepAside = false;

    std::string path = MakeFilePath();
    if (path.empty() || !g_platform->files->Exists(path))
        return;
    std::vector<uint8_t> bytes;
    TiXmlDocument doc;
    if (!g_platform->files->ReadFile(path, bytes) || !XmlParse(doc, bytes.data(), bytes.size(), kProfilesFile)) {
        Log("Profiles: cannot read %s", path.c_str());
        m_keepAside = true;
        return;
    }
    ReadProfiles(doc);
}

void CProfiles::ReadProfiles(const TiXmlDocument& doc)
{
    // The active index counts the file's profile records, read or not, so
    // that a dropped record does not shift it onto the one after it.
    int fileActive = -1;
    int records = 0;
    std::vector<int> recordOf; // the file's record number of each profile read
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* kind = e->Value();
        if (std::strcmp(kind, "meta") == 0) {
            // A meta without a usable index changes nothing; reading goes on.
            int active = 0;
            if (ReadInt(e, "active", &active))
                fileActive = active;
        } else if (std::strcmp(kind, "profile") == 0) {
            const int record = records++;
            std::unique_ptr<CProfile> p = ReadProfile(e);
            // A dropped record is lost at the next save unless the file is
            // kept aside; the records after it are read on.
            if (!p || NameExists(p->name.c_str())) {
                Log("Profiles: skipped a profile without a name or with a name already taken");
                m_keepAside = true;
                continue;
            }
            recordOf.push_back(record);
            m_profiles.push_back(std::move(p));
        }
    }
    m_activeIndex = -1;
    for (size_t i = 0; i < recordOf.size(); ++i)
        if (recordOf[i] == fileActive)
            m_activeIndex = int(i);
    // The named record was dropped, or names none: the first profile.
    if (!HasActive())
        m_activeIndex = m_profiles.empty() ? -1 : 0;
}

void CProfiles::Save()
{
    if (m_profiles.empty())
        return;
    std::string path = MakeFilePath();
    if (path.empty())
        return;
    PlatformFiles& files = *g_platform->files;
    if (m_keepAside) {
        if (KeepAside(files, path)) {
            m_keepAside = false;
        } else if (m_savedBeside.empty()) {
            // The damaged file cannot be moved and must not be written over;
            // the progress goes beside it, and the player is told where.
            m_savedBeside = FreeNameBeside(files, path);
            if (m_savedBeside.empty()) {
                Log("Profiles: cannot keep %s aside and no name beside it is free; not saved", path.c_str());
                return;
            }
            TellSavedBeside(path, m_savedBeside);
        }
    }
    if (!m_savedBeside.empty())
        path = m_savedBeside;

    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* meta = new TiXmlElement("meta");
    meta->SetAttribute("active", m_activeIndex);
    doc.LinkEndChild(meta);
    for (const auto& p : m_profiles)
        doc.LinkEndChild(WriteProfile(*p));

    std::string text = XmlPrint(doc);
    if (!files.WriteFileAtomic(path, text.data(), text.size()))
        Log("Profiles: cannot write %s", path.c_str());
}

void CProfiles::LoadStageList()
{
    TiXmlDocument doc;
    if (XmlLoad(doc, kStageListFile))
        ReadStageList(doc);
}

void CProfiles::ReadStageList(const TiXmlDocument& doc)
{
    if (!doc.FirstChildElement())
        return;
    m_stageCount = StageList_Read(doc, m_stages.data(), kMaxStages);
}

// ---- the set of profiles ----

bool CProfiles::NameExists(const char* name) const
{
    if (!name)
        return false;
    for (const auto& p : m_profiles)
        if (p->name == name)
            return true;
    return false;
}

int CProfiles::AddProfile(const char* name, int timedMode)
{
    if (!name || NameExists(name))
        return -1;
    m_profiles.push_back(std::make_unique<CProfile>(name, timedMode));
    return int(m_profiles.size()) - 1;
}

void CProfiles::DeleteProfile(int index)
{
    if (index < 0 || index >= int(m_profiles.size()))
        return;
    m_profiles.erase(m_profiles.begin() + index);
    if (index < m_activeIndex)
        --m_activeIndex;
    // Deleting the active last profile leaves the one before it active
    // rather than an index past the end.
    if (m_activeIndex >= int(m_profiles.size()))
        m_activeIndex = int(m_profiles.size()) - 1;
}

bool CProfiles::SetActiveProfile(int index)
{
    if (index < 0 || index >= int(m_profiles.size()))
        return false;
    m_activeIndex = index;
    return true;
}

std::string CProfiles::MakeDefaultName() const
{
    const char* base = Strings_GetText("Player");
    for (int i = 1; i <= 100; ++i) {
        std::string candidate = base + std::to_string(i);
        if (!NameExists(candidate.c_str()))
            return candidate;
    }
    return std::string(base) + "1";
}

const char* CProfiles::GetActiveName() const
{
    const CProfile* p = Active();
    return p ? p->name.c_str() : "";
}

const CProfile* CProfiles::GetProfile(int index) const
{
    if (index < 0 || index >= int(m_profiles.size()))
        return nullptr;
    return m_profiles[size_t(index)].get();
}

// ---- the stage table ----

const CStageEntry* CProfiles::GetStage(int stage) const
{
    if (stage < 1 || stage > m_stageCount)
        return nullptr;
    return &m_stages[size_t(stage - 1)];
}

int CProfiles::FindStageOfM3Level(int ordinal) const
{
    // Mini-game stages carry ordinal 0, so 0 and below never name a level.
    if (ordinal < 1)
        return 0;
    for (int i = 0; i < m_stageCount; ++i)
        if (m_stages[size_t(i)].kind == STAGE_LEVEL && m_stages[size_t(i)].m3Ordinal == ordinal)
            return i + 1;
    return 0;
}
