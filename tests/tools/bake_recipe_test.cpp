/*
 * Runs whole bakes on small content folders and judges them by the files on disk and the error
 * lines. A test first writes its sources through Fixture::Source, then calls Bake, and after that
 * asks Packed, Loose or Out about the result; the order matters because Bake reads the folder as
 * it stands. Packed output lies under out/tree and loose output under out/loose. Snapshot and
 * Joined turn folders and error lists into values that can be compared or searched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/test_support.h"
#include "tools/bake/draw/image.h"
#include "tools/bake/run/bake_run.h"

using namespace bake;

namespace {

namespace fs = std::filesystem;

// A content folder written by the test and baked into a scratch folder.
struct Fixture {
    // Holds both the sources and the output, so each Fixture is separate from the others and a
    // second Bake on the same one sees what the first left behind.
    TempDir dir;

    void Source(const std::string& relative, const std::string& text) { dir.Write("content/" + relative, text); }

    // A non-empty game folder makes the bake install the loose files there as well; with the
    // default, results stay in the scratch folder. Errors come back through the caller's list, and
    // the result tells whether the bake succeeded.
    bool Bake(std::vector<std::string>* errors, const std::string& game = "")
    {
        BakeOptions o;
        o.content = dir.File("content");
        o.out = dir.File("out");
        o.game = game;
        // More than one job, so that the tests, the byte comparison among them, also cover a bake
        // whose work is split up.
        o.jobs = 2;
        return BakeContent(o, errors, nullptr);
    }
    bool Packed(const std::string& relative) const { return dir.Exists("out/tree/" + relative); }
    bool Loose(const std::string& relative) const { return dir.Exists("out/loose/" + relative); }
    std::string Out(const std::string& relative) const { return dir.File("out/" + relative); }
};

// One text with a line per error, so that a single find covers all messages and a failed assertion
// can print them together.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    // Keyed by the path relative to the root, which makes snapshots of two different scratch
    // folders comparable. The map also sorts the names, since directory iteration has no fixed
    // order.
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) {
            // Binary mode keeps the bytes as they are on disk, which matters for images and sound.
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            out[fs::relative(it->path(), root).generic_string()] = ss.str();
        }
    return out;
}

// A recipe that uses each kind of output once or more. File names are relative to the recipe's own
// folder, so a.png becomes graph/a.png, while references such as graph\a.png in c.png and in the
// atlas are written from the content root. Those two need the finished a.png, so the recipe also
// tests that results can feed other results.
const char kEveryKind[] = R"(
<Color name="mine" value="#336699"/>
<Picture file="a.png" w="16" h="8">
    <Fill color="@mine" color2="@gold"/>
    <Repeat count="3" dx="5"><Shape kind="circle" cx="2" cy="4" r="2" fill="@ruby" border="1" borderColor="@ink"/></Repeat>
    <Gem cut="hexagon" cx="8" cy="4" size="8" color="@emerald"/>
    <Stars count="3" seed="2"/>
</Picture>
<Picture file="b.jpg" w="8" h="8" quality="80"><Noise color="@ink" color2="@dusk" scale="4" seed="3"/></Picture>
<Picture file="c.png" w="20" h="20"><Image file="graph\a.png" x="2" y="2"/></Picture>
<Sound file="s.ogg" seconds="0.2"><Tone note="A5" length="0.1"/><Noise length="0.05" seed="4"/></Sound>
<Music file="m.ogg" silent="1" seconds="0.5"/>
<Music file="n.ogg" bpm="240" form="A" phrase="1" progression="Am"/>
<Video file="v.avi" w="32" h="16" fps="5" seconds="0.6"/>
<Atlas file="pack.png" def="pack.xml">
    <Picture name="graph\p1.png" w="4" h="4"><Fill color="@gold"/></Picture>
    <Region name="graph\p2.png" file="graph\a.png"/>
</Atlas>
)";

} // namespace

TEST(BakeRecipe, MakesEveryKindAndSortsPackedFromLoose)
{
    Fixture f;
    f.Source("graph/graph.recipe", kEveryKind);
    // Files other than recipes are carried over under their own names; this one ends up packed and
    // links.txt loose.
    f.Source("dialogs/game.txt", "<window w=\"1366\" h=\"768\" id=\"3\"/>");
    f.Source("links.txt", "NULL\n");
    f.Source("logo/logo.recipe", "<Picture file=\"x.png\" w=\"4\" h=\"4\"><Fill color=\"@ivory\"/></Picture>");
    // Copy reads from a path on disk, so the recipe names the absolute path of a file written just
    // above. The loose attribute is what sends this result to the loose side.
    f.Source("fonts/fonts.recipe", "<Copy file=\"LICENSE.txt\" from=\"" + f.dir.File("content/links.txt") + "\" loose=\"1\"/>");
    std::vector<std::string> errors;
    ASSERT_TRUE(f.Bake(&errors)) << Joined(errors);
    for (const char* packed : {"graph/a.png", "graph/b.jpg", "graph/c.png", "graph/s.ogg", "graph/m.ogg", "graph/n.ogg",
             "graph/pack.png", "graph/pack.xml", "dialogs/game.txt"})
        EXPECT_TRUE(f.Packed(packed)) << packed;
    // A loose file must also be absent from the packed tree, otherwise it would be delivered
    // twice. The video is loose although its neighbours from the same recipe are packed.
    for (const char* loose : {"graph/v.avi", "links.txt", "logo/x.png", "fonts/LICENSE.txt"}) {
        EXPECT_TRUE(f.Loose(loose)) << loose;
        EXPECT_FALSE(f.Packed(loose)) << loose;
    }
    // Recipes are sources, not content.
    EXPECT_FALSE(f.Packed("graph/graph.recipe"));
    Image a;
    ASSERT_TRUE(ReadPng(f.Out("tree/graph/a.png"), &a));
    EXPECT_EQ(a.Width(), 16);
    EXPECT_EQ(a.Height(), 8);
    Image c;
    ASSERT_TRUE(ReadPng(f.Out("tree/graph/c.png"), &c));
    // c.png draws a.png at (2, 2), so (1, 1) stays empty. The point (10, 5) is (8, 3) in a.png,
    // which its opaque Fill covers.
    EXPECT_EQ(c.At(1, 1).a, 0.0f);
    EXPECT_GT(c.At(10, 5).a, 0.99f);
}

TEST(BakeRecipe, TheSameSourcesGiveTheSameBytes)
{
    // Two fixtures have different scratch paths, so a path that leaked into an output file would
    // show up as a difference.
    Fixture f, g;
    f.Source("graph/graph.recipe", kEveryKind);
    g.Source("graph/graph.recipe", kEveryKind);
    std::vector<std::string> errors;
    ASSERT_TRUE(f.Bake(&errors)) << Joined(errors);
    ASSERT_TRUE(g.Bake(&errors)) << Joined(errors);
    std::map<std::string, std::string> a = Snapshot(f.Out("tree")), b = Snapshot(g.Out("tree"));
    // Three pictures, three sounds, the atlas image and its definition make eight; the video is
    // loose. The count also keeps two empty folders from passing as equal.
    EXPECT_EQ(a.size(), 8u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print whole binary files.
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(Snapshot(f.Out("loose")) == Snapshot(g.Out("loose")));
}

TEST(BakeRecipe, ProblemsAreReportedWithTheirPlace)
{
    // Each case is one source file, its text and a fragment that must occur somewhere in the
    // errors.
    struct Case {
        const char* file;
        const char* text;
        const char* expected; // part of the error
    };
    const Case cases[] = {
        {"a.recipe", "<Pictur file=\"x.png\"/>", "content\\a.recipe:1: unknown recipe element <Pictur>"},
        {"a.recipe", "<Picture file=\"x.png\" w=\"4\" h=\"4\" colour=\"#fff\"/>", "does not know the attribute \"colour\""},
        {"a.recipe", "<Picture file=\"x.png\" w=\"4\" h=\"4\">\n<Fill color=\"#ff\"/></Picture>", "a.recipe:2: <Fill> \"color\" is not a colour"},
        {"a.recipe", "<Picture file=\"x.png\"/>", "needs a size"},
        {"a.recipe", "<Picture file=\"x.gif\" w=\"4\" h=\"4\"/>", "neither in .png nor in .jpg"},
        {"a.recipe", "<Picture file=\"x.png\" w=\"4\" h=\"4\"><Blur/></Picture>", "<Blur> is not a drawing step"},
        {"a.recipe", "<Picture file=\"x.png\" w=\"4\" h=\"4\"><Shape kind=\"blob\"/></Picture>", "\"kind\" must be one of"},
        {"a.recipe", "<Picture file=\"x.png\" w=\"4\" h=\"4\"><Fill w=\"wide\"/></Picture>", "\"w\" is not a number"},
        {"a.recipe", "<Picture file=\"x.png\" w=\"4\" h=\"4\"><Text font=\"F\" text=\"hi\"/></Picture>", "uses the font \"F\""},
        {"a.recipe", "<Picture file=\"x.png\" w=\"4\" h=\"4\"><Image file=\"y.png\"/></Picture>", "draws y.png, which is not a baked picture"},
        {"a.recipe", "<Sound file=\"s.ogg\" seconds=\"0.1\"><Tone note=\"Q4\"/></Sound>", "\"note\" is not a note"},
        {"a.recipe", "<Sound file=\"s.wav\" seconds=\"0.1\"/>", "must end in .ogg"},
        {"a.recipe", "<Sound file=\"s.ogg\" seconds=\"0\"/>", "\"seconds\" must lie in"},
        {"a.recipe", "<Music file=\"m.ogg\" progression=\"C Z\"/>", "not a chord: Z"},
        {"a.recipe", "<Video file=\"v.avi\" w=\"31\"/>", "needs an even size"},
        {"a.recipe", "<Video file=\"v.avi\" scene=\"none\"/>", "names no known scene"},
        {"a.recipe", "<Make maker=\"nobody\" file=\"x\"/>", "names no known maker"},
        {"a.recipe", "<Copy file=\"x.txt\" from=\"/no/such/file\"/>", "cannot read /no/such/file"},
        {"a.recipe", "<Picture file=\"..\\x.png\" w=\"4\" h=\"4\"/>", "\"..\" part"},
        {"a.recipe", "<Picture file=\"x.png\" w=\"4\" h=\"4\"", "content\\a.recipe:1:"},
        {"broken.xml", "<ElementsList><Texture></ElementsList>", "content\\broken.xml:1: does not parse"},
        {"dialogs/w.txt", "<window", "content\\dialogs\\w.txt:1: does not parse"},
        {"two.xml", "<a/>\n<b t=\"caf\xe9\"/>", "content\\two.xml:2: holds a byte that is not ASCII"},
        {"my file.xml", "<a/>", "not printable ASCII without spaces"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that the bad file of one case cannot make the next one
        // fail.
        Fixture f;
        f.Source(c.file, c.text);
        std::vector<std::string> errors;
        EXPECT_FALSE(f.Bake(&errors)) << c.file << ": " << c.text;
        std::string all = Joined(errors);
        // Only the fragment has to match; other messages may stand beside it, and all are printed
        // if it is not found.
        EXPECT_NE(all.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in:\n" << all;
    }
}

TEST(BakeRecipe, NamesTheDiskCannotTellApartAreRefused)
{
    // The source Cursor.xml and the recipe's cursor.xml differ only in case, so on a disk that
    // ignores case one would overwrite the other. The bake has to refuse this on every platform,
    // including those where both could exist.
    Fixture f;
    f.Source("graph/Cursor.xml", "<a/>");
    f.Source("graph/graph.recipe", "<Picture file=\"cursor.xml\" w=\"1\" h=\"1\"/>");
    std::vector<std::string> errors;
    EXPECT_FALSE(f.Bake(&errors));
    EXPECT_NE(Joined(errors).find("makes graph\\cursor.xml, which"), std::string::npos) << Joined(errors);
}

TEST(BakeRecipe, LooseFilesAreInstalledAndStaleOnesRemoved)
{
    Fixture f;
    // Kept apart from the Fixture, because it has to survive both bakes just as an installed game
    // would.
    TempDir game;
    // A file that no recipe makes, there to prove that the clean-up touches only what an earlier
    // bake installed.
    game.Write("quillmoor6", "the program");
    f.Source("logo/a.recipe", "<Picture file=\"a.png\" w=\"2\" h=\"2\"/><Picture file=\"b.png\" w=\"2\" h=\"2\"/>");
    std::vector<std::string> errors;
    ASSERT_TRUE(f.Bake(&errors, game.Path())) << Joined(errors);
    EXPECT_TRUE(game.Exists("logo/a.png"));
    EXPECT_TRUE(game.Exists("logo/b.png"));
    // Replaces the recipe with one that no longer makes b.png. The second bake must then delete
    // the copy that the first one installed, while a.png stays.
    f.Source("logo/a.recipe", "<Picture file=\"a.png\" w=\"2\" h=\"2\"/>");
    ASSERT_TRUE(f.Bake(&errors, game.Path())) << Joined(errors);
    EXPECT_TRUE(game.Exists("logo/a.png"));
    EXPECT_FALSE(game.Exists("logo/b.png"));
    // What the bake did not put there stays.
    EXPECT_EQ(game.Read("quillmoor6"), "the program");
}
