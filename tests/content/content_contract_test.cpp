/*
 * Checks a table of file names, ids and kinds against the baked content. ReadTable turns the text
 * into rows, the test loads each named file once with the GUI's own classes, and each row's id is
 * then looked up in the loaded window or layout. Gui sets the globals for that loading, so it is
 * built before the first load and outlives the loaded objects. A table that cannot be parsed ends
 * the test, while a row that does not hold is reported and the next one is tried.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "content/content_baked.h"
#include "content/content_engine.h"
#include "effects/effects_loaders.h"
#include "gui/pictures_set.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "gui/widget_kinds.h"
#include "services/resources/resource_cache.h"
#include "services/resources/string_table.h"
#include "services/resources/xml_helper.h"
#include "support/test_support.h"

namespace {

struct Row {
    int line = 0;
    std::string file;
    bool wholeFile = false; // id "-"
    int id = 0;
    std::string kind;
};

// Appends a row for each line that holds one; text from a # on is cut, and a line left blank is
// skipped. "a.xml 12 Button # x" gives file a.xml, id 12, kind Button. After a false return the
// rows before the bad line are still in the vector.
bool ReadTable(const std::string& path, std::vector<Row>* rows, std::string* why)
{
    std::ifstream in(path);
    if (!in) {
        *why = "cannot read " + path;
        return false;
    }
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream cols(text);
        Row r;
        std::string id, extra;
        if (!(cols >> r.file))
            continue;
        // The last read is meant to fail: a fourth word is refused just as a missing second or
        // third one is.
        if (!(cols >> id >> r.kind) || (cols >> extra)) {
            *why = path + ":" + std::to_string(line) + ": needs three columns";
            return false;
        }
        r.line = line;
        if (id == "-") {
            r.wholeFile = true;
        } else {
            char* end = nullptr;
            long v = std::strtol(id.c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so "12a" leaves end on the a and
            // is refused.
            if (*end || id.empty()) {
                *why = path + ":" + std::to_string(line) + ": the id is not a number";
                return false;
            }
            r.id = int(v);
        }
        rows->push_back(r);
    }
    return true;
}

// The kinds of layout elements and window widgets by the names the table uses.
const std::map<std::string, int> kLayoutKinds = {{"Texture", PE_TEXTURE}, {"Scn", PE_SCN}, {"Ps", PE_PS},
    {"Psb", PE_PSB}, {"Text", PE_TEXT}, {"Mask", PE_MASK}, {"Button", PE_BUTTON}, {"Touch", PE_TOUCH},
    {"Checkbox", PE_CHECKBOX}, {"Slider", PE_SLIDER}, {"Sequence", PE_SEQUENCE}, {"Ghost", PE_GHOST},
    {"Special", PE_SPECIAL}};

// A cast also succeeds for a class derived from the one named, so a specialised button still
// counts as a button.
bool IsWidgetKind(const CWidget* w, const std::string& kind)
{
    if (kind == "button")
        return dynamic_cast<const CButtonWidget*>(w);
    if (kind == "edit")
        return dynamic_cast<const CEditBoxWidget*>(w);
    if (kind == "list")
        return dynamic_cast<const CSelectionListWidget*>(w);
    if (kind == "label")
        return dynamic_cast<const CLabelWidget*>(w);
    if (kind == "image")
        return dynamic_cast<const CImageWidget*>(w);
    if (kind == "slider")
        return dynamic_cast<const CSliderWidget*>(w);
    if (kind == "checkbox")
        return dynamic_cast<const CCheckBoxWidget*>(w);
    return false;
}

// Has to list the names IsWidgetKind knows. A name missing here is taken for a layout kind and
// reported as unknown; one missing there fails for every widget.
const std::set<std::string> kWidgetKinds = {"button", "edit", "list", "label", "image", "slider", "checkbox"};

// The game's GUI over the baked content: its fonts, strings and pictures,
// a render list and a main window for picture sets to live in.
struct Gui {
    explicit Gui(const BakedContent& content) : engine(content)
    {
        // The globals point into this object and the destructor nulls them, so two of these must
        // not be alive together.
        g_renderList = &renderList;
        g_resourceCache = &cache;
        g_strings = &strings;
        g_widgetManager = &manager;
        // Particle and beam descriptions load through the effects' loaders, as in the game.
        Effects_InstallResourceLoaders();
        const std::vector<uint8_t>* s = content.Packed("strings.xml");
        if (s)
            strings.LoadFromMemory(s->data(), s->size());
        fontsLoaded = cache.LoadFonts();
        manager.SetMainWindow(new CWidgetMainWnd);
    }
    ~Gui()
    {
        // Cleared first, while anything the widgets reach through the globals on their way out is
        // still there.
        manager.Clear();
        g_widgetManager = nullptr;
        g_strings = nullptr;
        g_resourceCache = nullptr;
        g_renderList = nullptr;
    }

    // Declared first, so it is built before the cache and the other members and destroyed after
    // them.
    ContentEngine engine;
    CRenderList renderList;
    CResourceCache cache;
    CStringTable strings;
    CWidgetManager manager;
    bool fontsLoaded = false;
};

// The root element's name, for telling layouts from window files.
std::string RootOf(const std::vector<uint8_t>& bytes)
{
    TiXmlDocument doc;
    XmlParse(doc, bytes.data(), bytes.size());
    // Found at any place among the top-level elements; otherwise the first element's name is
    // given, or an empty string when there is none.
    if (doc.FirstChildElement("ElementsList"))
        return "ElementsList";
    const TiXmlElement* first = doc.FirstChildElement();
    return first ? first->ValueStr() : "";
}

} // namespace

TEST(ContentContract, EveryAddressedIdExistsWithItsKind)
{
    if (!BakedContent::Baked())
        GTEST_SKIP() << "the build baked no content (Q6_CONTENT=OFF)";
    HeadlessEnv env;
    BakedContent content;
    std::string why;
    ASSERT_TRUE(content.Open(&why)) << why;
    std::vector<Row> rows;
    std::string table = SourcePath("tests/content/content_contract.txt");
    ASSERT_TRUE(ReadTable(table, &rows, &why)) << why;
    ASSERT_FALSE(rows.empty());

    Gui gui(content);
    ASSERT_TRUE(gui.fontsLoaded) << "fonts\\fonts.xml";
    // Each file loaded once with the game's own loader, kept while its rows are checked.
    std::map<std::string, std::unique_ptr<CPicturesSet>> layouts;
    std::map<std::string, std::unique_ptr<CWidgetMainWnd>> windows;
    for (const Row& r : rows) {
        std::string where = "content_contract.txt:" + std::to_string(r.line) + ": " + r.file;
        const std::vector<uint8_t>* bytes = content.Packed(r.file);
        if (!bytes) {
            ADD_FAILURE() << where << ": not in data.bin";
            continue;
        }
        std::string root = RootOf(*bytes);
        // Case tells the two families apart: "button" is a window's widget, "Button" a layout's
        // element. A whole-file row names the family directly.
        bool wantsWindow = r.wholeFile ? r.kind == "window" : kWidgetKinds.count(r.kind) > 0;
        if (r.wholeFile && r.kind != "window" && r.kind != "layout") {
            ADD_FAILURE() << where << ": \"-\" goes with the kinds window and layout only";
            continue;
        }
        if (!wantsWindow && !r.wholeFile && !kLayoutKinds.count(r.kind)) {
            ADD_FAILURE() << where << ": the table names an unknown kind " << r.kind;
            continue;
        }
        if (wantsWindow) {
            EXPECT_EQ(root, "window") << where;
            auto it = windows.find(r.file);
            if (it == windows.end()) {
                auto w = std::make_unique<CWidgetMainWnd>();
                EXPECT_TRUE(w->Load(r.file.c_str())) << where << ": the window file does not load";
                // Kept even when the load failed, so that further rows of the file do not load it
                // and report it again.
                it = windows.emplace(r.file, std::move(w)).first;
            }
            if (r.wholeFile)
                continue;
            CWidget* widget = it->second->FindWidget(r.id);
            if (!widget)
                ADD_FAILURE() << where << ": no widget with id " << r.id;
            else
                EXPECT_TRUE(IsWidgetKind(widget, r.kind)) << where << ": widget " << r.id << " is not a " << r.kind;
            continue;
        }
        EXPECT_EQ(root, "ElementsList") << where;
        auto it = layouts.find(r.file);
        if (it == layouts.end()) {
            auto set = std::make_unique<CPicturesSet>(nullptr, 0);
            EXPECT_TRUE(set->Load(r.file.c_str())) << where << ": the layout does not load";
            it = layouts.emplace(r.file, std::move(set)).first;
        }
        if (r.wholeFile)
            continue;
        // The loader skips an element whose picture, font or description is
        // missing, so a present element is one the screen can use.
        const CPictureElement* e = it->second->FindElement(r.id);
        if (!e) {
            ADD_FAILURE() << where << ": no element with id " << r.id << " after loading";
            continue;
        }
        bool found = false;
        // Every element is searched, not just the one FindElement gave, so with a repeated id it
        // is enough that one of them has the kind.
        for (const CPictureElement& any : it->second->Elements())
            found = found || (any.id == r.id && any.kind == kLayoutKinds.at(r.kind));
        EXPECT_TRUE(found) << where << ": element " << r.id << " is of kind " << e->kind << ", not a " << r.kind;
    }
    // The loaded objects let go of their contents while gui's cache and engine are still alive.
    layouts.clear();
    for (auto& [name, w] : windows)
        w->ClearWidgets();
}
