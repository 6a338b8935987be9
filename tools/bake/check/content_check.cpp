/*
 * Cross-checks the names used inside a baked tree's XML against what the tree, its loose files,
 * its texture packs and its font list define. Run() fixes the order: file names are gathered
 * first, then the XML is parsed and pack regions are noted, then fonts are read, and only after
 * that are the preload list, the volumes and the layouts checked. The sets filled by the early
 * steps are what Need() searches in the later ones. A problem becomes one line of text in the
 * caller's list and the work goes on, so one run reports as much as it can.
 */
#include "tools/bake/check/content_check.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "services/resources/xml_helper.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

// The kind decides which set Need() searches and which hint it words when the name is not found.
enum class Ref {
    Picture,  // a file, or a region of a texture pack (names without regard to case)
    File,     // a file of the tree, in its exact case
    Font,     // a font of fonts\fonts.xml, in its exact case
    Loose,    // a loose file beside data.bin
    Pattern,  // a printf pattern of numbered frames
};

// A rule applies to an element that is a direct child of the root. An attribute that is absent is
// no error, since only names actually given are looked up.
struct Reference {
    const char* root;
    const char* element;
    const char* attribute;
    Ref kind;
};

// What layouts ("ElementsList") and window files ("window") name.
const Reference kReferences[] = {
    {"ElementsList", "Texture", "fname", Ref::Picture},
    {"ElementsList", "Texture", "video", Ref::Loose},
    {"ElementsList", "Button", "fname", Ref::Picture},
    {"ElementsList", "Button", "glow", Ref::Picture},
    {"ElementsList", "Button", "title", Ref::Picture},
    {"ElementsList", "Button", "fname_d", Ref::Picture},
    {"ElementsList", "Checkbox", "fname", Ref::Picture},
    {"ElementsList", "Checkbox", "fname_off", Ref::Picture},
    {"ElementsList", "Slider", "bar", Ref::Picture},
    {"ElementsList", "Slider", "slider", Ref::Picture},
    {"ElementsList", "Sequence", "fname", Ref::Pattern},
    {"ElementsList", "Scn", "fname", Ref::File},
    {"ElementsList", "Ps", "fname", Ref::File},
    {"ElementsList", "Psb", "fname", Ref::File},
    {"ElementsList", "Text", "font", Ref::Font},
    {"window", "button", "normal", Ref::Picture},
    {"window", "button", "light", Ref::Picture},
    {"window", "button", "press", Ref::Picture},
    {"window", "edit", "font", Ref::Font},
    {"window", "list", "font", Ref::Font},
    {"window", "list", "btntex", Ref::Picture},
    {"window", "list", "markertex", Ref::Picture},
    {"window", "label", "font", Ref::Font},
    {"window", "image", "tex", Ref::Picture},
    {"window", "slider", "btntex", Ref::Picture},
    {"window", "slider", "bartex", Ref::Picture},
    {"window", "checkbox", "tex", Ref::Picture},
};

// Formats a frame pattern as the game does for one integer conversion
// ("%d", "%03d"); false for any other pattern.
bool FormatFrame(const std::string& pattern, int i, std::string* out)
{
    size_t pct = pattern.find('%');
    if (pct == std::string::npos)
        return false;
    // Only digits may stand between the percent sign and the conversion letter, so "%-3d", "%ld"
    // and "%%" are refused. This keeps text from a data file from reaching snprintf as any
    // conversion but a single int.
    size_t p = pct + 1;
    while (p < pattern.size() && (pattern[p] == '0' || (pattern[p] >= '1' && pattern[p] <= '9')))
        ++p;
    if (p >= pattern.size() || (pattern[p] != 'd' && pattern[p] != 'i') || pattern.find('%', p + 1) != std::string::npos)
        return false;
    // For "a%03d.png" and i = 1, pct is 1 and p stops at the "d" at index 4, so spec is "%03d" and
    // the result is "a001.png". An "i" conversion is rewritten to "d", which prints the same.
    std::string spec = pattern.substr(pct, p - pct) + "d";
    char buf[32];
    // The buffer takes 31 characters and the terminator; a larger width in the pattern is cut
    // short there.
    std::snprintf(buf, sizeof buf, spec.c_str(), i);
    *out = pattern.substr(0, pct) + buf + pattern.substr(p + 1);
    return true;
}

class Checker {
public:
    // The error list is borrowed, not owned, and must outlive the checker.
    Checker(const std::string& tree, const std::string& loose, std::vector<std::string>* errors)
        : m_tree(tree), m_loose(loose), m_errors(errors)
    {
    }

    bool Run()
    {
        // Success is judged by growth of the list, so the caller may pass one that already holds
        // errors from elsewhere.
        size_t before = m_errors->size();
        for (const std::string& rel : ListFiles(m_tree))
            AddFile(GameName(rel), false);
        for (const std::string& rel : ListFiles(m_loose))
            AddFile(GameName(rel), true);
        ParseAll();
        ReadFonts();
        CheckReslist();
        CheckVolumes();
        for (const auto& [name, doc] : m_docs)
            CheckReferences(name, *doc);
        return m_errors->size() == before;
    }

private:
    void AddFile(const std::string& name, bool loose)
    {
        (loose ? m_looseFiles : m_files).insert(name);
        // The first spelling met keeps its place in the map, and Need() later quotes it as the
        // likely intended name. Run() adds the tree before the loose files, so a spelling from the
        // tree comes first.
        auto [it, fresh] = m_lowerNames.emplace(Lower(name), name);
        if (!fresh)
            Error(name, "differs from " + it->second + " only in letter case");
    }

    void Error(const std::string& file, const std::string& text) { m_errors->push_back(file + ": " + text); }

    void ParseAll()
    {
        // Only packed files are parsed, not the loose ones. The set is sorted, so errors come out
        // in the same order on each run.
        for (const std::string& name : m_files) {
            if (!IsXmlName(name))
                continue;
            std::vector<uint8_t> bytes;
            auto doc = std::make_unique<TiXmlDocument>();
            if (!ReadFile(DiskPath(m_tree, name), &bytes)) {
                Error(name, "cannot be read");
                continue;
            }
            // A file that fails here is never put into m_docs, so the later checks pass over it
            // and do not pile follow-on errors on a broken document.
            if (!XmlParse(*doc, bytes.data(), bytes.size())) {
                Error(name, "line " + std::to_string(doc->ErrorRow()) + ": does not parse: " + doc->ErrorDesc());
                continue;
            }
            if (!doc->FirstChildElement()) {
                Error(name, "holds no element");
                continue;
            }
            // Texture packs define region names that pictures may use.
            if (const TiXmlElement* pack = doc->FirstChildElement("texpack")) {
                // Region names are stored in lower case because Need() lowers a picture name
                // before looking it up. The atlas can be checked at once: a File lookup needs only
                // m_files, which is complete before parsing starts.
                m_packs.insert(name);
                for (const TiXmlElement* t = pack->FirstChildElement("texture"); t; t = t->NextSiblingElement("texture"))
                    if (const char* n = t->Attribute("name"))
                        m_regions.insert(Lower(n));
                if (const char* atlas = pack->Attribute("file"))
                    Need(name, "texpack", "file", atlas, Ref::File);
            }
            m_docs.emplace(name, std::move(doc));
        }
    }

    void ReadFonts()
    {
        // Without a parsed font list m_fonts stays empty, and each font named by a layout or
        // window is then reported by Need().
        auto it = m_docs.find("fonts\\fonts.xml");
        if (it == m_docs.end())
            return;
        for (const TiXmlElement* e = it->second->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (e->ValueStr() != "font")
                continue;
            const char* name = e->Attribute("name");
            const char* tex = e->Attribute("tex");
            const char* fnt = e->Attribute("fnt");
            if (!name || !tex || !fnt) {
                Error(it->first, "line " + std::to_string(e->Row()) + ": a font needs name, tex and fnt");
                continue;
            }
            // The name counts as known even if its image or table turns out to be missing, so the
            // fault is reported once here and not again for each text that uses the font.
            m_fonts.insert(name);
            Need(it->first, "font", "tex", JoinGameName("fonts\\", tex), Ref::File);
            Need(it->first, "font", "fnt", JoinGameName("fonts\\", fnt), Ref::File);
            std::vector<uint8_t> table;
            // The membership test comes first because Need() has already reported a missing table;
            // only a table that exists is read and measured.
            if (m_files.count(JoinGameName("fonts\\", fnt)) && ReadFile(DiskPath(m_tree, JoinGameName("fonts\\", fnt)), &table)
                && table.size() != 2048)
                Error(JoinGameName("fonts\\", fnt), "is not a 2048-byte glyph table");
        }
    }

    void CheckReslist()
    {
        auto it = m_docs.find("reslist.xml");
        if (it == m_docs.end())
            return;
        const std::string& list = it->first;
        // In 64 bits: weights near the limits of int add up past them.
        long long total = -1, sum = 0;
        for (const TiXmlElement* e = it->second->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string& k = e->ValueStr();
            if (k == "total") {
                if (total < 0)
                    total = XmlAttrInt(e, "val", 0);
                continue;
            }
            // The weight is added before the entry is judged, so "fonts", "city", unknown and
            // incomplete entries count towards the sum too. A new kind of entry must keep that
            // order or the total will no longer match.
            sum += XmlAttrInt(e, "val", 1);
            const char* attr = k == "texpack" ? "subdef" : "file";
            const char* v = e->Attribute(attr);
            if (k == "fonts" || k == "city")
                continue;
            if (!v) {
                Error(list, "line " + std::to_string(e->Row()) + ": <" + k + "> has no \"" + attr + "\"");
                continue;
            }
            if (k == "texpack") {
                Need(list, k, attr, v, Ref::File);
                // A name that is missing altogether was reported by Need() just above; this
                // catches a file that exists but has no <texpack> root.
                if (m_files.count(v) && !m_packs.count(v))
                    Error(list, std::string("<texpack> names ") + v + ", which is not a texture pack");
            } else if (k == "texture") {
                Need(list, k, attr, v, Ref::Picture);
            } else if (k == "sound") {
                Need(list, k, attr, std::string("sound\\") + v, Ref::File);
            } else if (k == "scn" || k == "bpsparam" || k == "cpsparam" || k == "psparam" || k == "bytes") {
                Need(list, k, attr, v, Ref::File);
            } else {
                Error(list, "line " + std::to_string(e->Row()) + ": <" + k + "> is no preload entry the game knows");
            }
        }
        // A list without a total is not compared. With a total of 6 and entries of 2 and 3, the
        // error reads 6 against 5.
        if (total >= 0 && total != sum)
            Error(list, "its total is " + std::to_string(total) + " but its entries add up to " + std::to_string(sum));
    }

    // Each factor of sound\volumes.xml belongs to an effect that exists.
    void CheckVolumes()
    {
        auto it = m_docs.find("sound\\volumes.xml");
        if (it == m_docs.end())
            return;
        for (const TiXmlElement* e = it->second->FirstChildElement("Sample"); e; e = e->NextSiblingElement("Sample"))
            if (const char* file = e->Attribute("file"))
                Need(it->first, "Sample line " + std::to_string(e->Row()), "file", std::string("sound\\") + file, Ref::File);
    }

    void CheckReferences(const std::string& name, const TiXmlDocument& doc)
    {
        // Just two levels are walked, the root elements and their direct children; anything nested
        // deeper is not looked at.
        for (const TiXmlElement* root = doc.FirstChildElement(); root; root = root->NextSiblingElement())
            for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
                for (const Reference& r : kReferences) {
                    if (root->ValueStr() != r.root || e->ValueStr() != r.element)
                        continue;
                    if (const char* v = e->Attribute(r.attribute))
                        Need(name, e->ValueStr() + " line " + std::to_string(e->Row()), r.attribute, v, r.kind);
                }
    }

    void Need(const std::string& from, const std::string& where, const char* attr, const std::string& value, Ref kind)
    {
        bool found = false;
        switch (kind) {
        case Ref::Picture:
            // A file must match in its exact case, while a region of a pack matches in any case.
            found = m_files.count(value) || m_regions.count(Lower(value));
            break;
        case Ref::File:
            found = m_files.count(value) > 0;
            break;
        case Ref::Font:
            found = m_fonts.count(value) > 0;
            break;
        case Ref::Loose:
            found = m_looseFiles.count(value) > 0;
            break;
        case Ref::Pattern:
            // Numbering may start at 0 or at 1, so either frame is enough: "fire%02d.png" passes
            // with "fire00.png" or with "fire01.png". Later frames are not checked.
            for (int i = 0; i < 2 && !found; ++i) {
                std::string frame;
                if (!FormatFrame(value, i, &frame)) {
                    Error(from, where + " " + attr + "=\"" + value + "\": not a pattern with one number in it");
                    return;
                }
                found = m_files.count(frame) || m_regions.count(Lower(frame));
            }
            break;
        }
        if (found)
            return;
        std::string text = where + " " + attr + "=\"" + value + "\": ";
        auto near = m_lowerNames.find(Lower(value));
        // The inequality matters when the exact name exists but on the wrong side. A video that
        // was packed finds itself in m_lowerNames, fails this test, and so gets the hint below
        // that it lies in the pack.
        if (kind != Ref::Font && near != m_lowerNames.end() && near->second != value)
            text += "differs in letter case from " + near->second;
        else if (kind == Ref::Loose && m_files.count(value))
            text += "lies in the pack, but the game reads it only from the disk";
        else if (kind != Ref::Font && m_looseFiles.count(value))
            text += "lies beside the pack, but the game reads it through the pack";
        else if (kind == Ref::Font)
            text += "no such font in fonts\\fonts.xml";
        else if (kind == Ref::Loose)
            text += "no such loose file";
        else
            text += "no such file";
        Error(from, text);
    }

    std::string m_tree, m_loose;
    std::vector<std::string>* m_errors;
    // File and font names keep their exact case; m_regions alone is in lower case, so a lookup
    // there must be lowered first.
    std::set<std::string> m_files, m_looseFiles, m_packs, m_regions, m_fonts;
    std::map<std::string, std::string> m_lowerNames;
    // Owns the documents that parsed and hold at least one element, keyed by game name.
    std::map<std::string, std::unique_ptr<TiXmlDocument>> m_docs;
};

} // namespace

bool CheckContent(const std::string& treeRoot, const std::string& looseRoot, std::vector<std::string>* errors)
{
    // The checker lives for this one call, so nothing carries over from one bake to the next.
    return Checker(treeRoot, looseRoot, errors).Run();
}

} // namespace bake
