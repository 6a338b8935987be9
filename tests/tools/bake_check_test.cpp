/*
 * Runs CheckContent over small content trees written to disk, one for each row of a table. A row
 * lists its files and either a piece of the error it must cause or null for a tree that must pass.
 * Files go to a tree folder, which stands for what is packed, or to a loose folder beside it, for
 * what the game reads straight from the disk. The joined error text is then searched for the
 * expected piece.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/bake/check/content_check.h"

using namespace bake;

namespace {

struct File {
    const char* name; // below tree/, or below loose/ when it starts with "loose/"
    std::string text;
};

// To cover a new rule, add a row that breaks it and preferably one that keeps it, since the rows
// with null are what catch a check that is too strict.
struct Case {
    const char* what;
    std::vector<File> files;
    const char* expected; // part of an error, or null when the tree is fine
};

// Built by count because a string literal would end at its first zero byte. The length is what the
// glyph table check measures; the row with "short" fails on it.
const std::string kGlyphs(2048, '\0');

// The image and glyph file names are relative to the fonts folder, so rows store them as
// fonts/t.png and fonts/t.fnt, while errors name them with a backslash, as in fonts\t.fnt.
const std::string kFonts = "<font name=\"FONT_text\" tex=\"t.png\" fnt=\"t.fnt\"/>";

} // namespace

TEST(BakeCheck, ReferencesAndListsOfTheTree)
{
    // File names in the rows use forward slashes, but expected errors use the game's backslashes.
    // In the preload list that adds up, the three entries without a val must come to 3, which with
    // the 2 of the bytes entry makes the total of 5. Sound entries are looked up below the sound
    // folder, so a c.ogg at the top of the tree does not satisfy one. Font names must match in
    // letter case, while regions of a texture pack need not.
    const Case cases[] = {
        {"a layout's picture", {{"a.png", "x"}, {"l.xml", "<ElementsList><Texture fname=\"a.png\"/></ElementsList>"}}, nullptr},
        {"a missing picture", {{"l.xml", "<ElementsList><Texture fname=\"a.png\"/></ElementsList>"}},
            "l.xml: Texture line 1 fname=\"a.png\": no such file"},
        {"a picture in other letter case", {{"A.png", "x"}, {"l.xml", "<ElementsList><Button fname=\"a.png\"/></ElementsList>"}},
            "differs in letter case from A.png"},
        {"a region of a texture pack, in any case",
            {{"p.png", "x"}, {"p.xml", "<texpack file=\"p.png\"><texture name=\"Gem.png\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></texpack>"},
                {"l.xml", "<ElementsList><Checkbox fname=\"gem.png\"/></ElementsList>"}},
            nullptr},
        {"a texture pack whose atlas is missing", {{"p.xml", "<texpack file=\"p.png\"/>"}}, "texpack file=\"p.png\": no such file"},
        {"a layout's font", {{"fonts/fonts.xml", kFonts}, {"fonts/t.png", "x"}, {"fonts/t.fnt", kGlyphs},
                                {"l.xml", "<ElementsList><Text font=\"FONT_text\" txt=\"Hi\"/></ElementsList>"}},
            nullptr},
        {"a font in other letter case", {{"fonts/fonts.xml", kFonts}, {"fonts/t.png", "x"}, {"fonts/t.fnt", kGlyphs},
                                            {"l.xml", "<ElementsList><Text font=\"font_text\"/></ElementsList>"}},
            "no such font in fonts\\fonts.xml"},
        {"a glyph table of the wrong size", {{"fonts/fonts.xml", kFonts}, {"fonts/t.png", "x"}, {"fonts/t.fnt", "short"}},
            "fonts\\t.fnt: is not a 2048-byte glyph table"},
        {"a font without its image", {{"fonts/fonts.xml", kFonts}, {"fonts/t.fnt", kGlyphs}}, "tex=\"fonts\\t.png\": no such file"},
        {"a window's widgets", {{"b.png", "x"}, {"w.txt", "<window w=\"1\" h=\"1\" id=\"1\"><button normal=\"b.png\" light=\"b.png\" press=\"c.png\"/></window>"}},
            "w.txt: button line 1 press=\"c.png\": no such file"},
        {"numbered frames", {{"f01.png", "x"}, {"l.xml", "<ElementsList><Sequence fname=\"f%02d.png\"/></ElementsList>"}}, nullptr},
        {"a pattern that is not one number", {{"l.xml", "<ElementsList><Sequence fname=\"f%s.png\"/></ElementsList>"}},
            "not a pattern with one number in it"},
        {"a video beside the pack", {{"loose/v.avi", "x"}, {"l.xml", "<ElementsList><Texture fname=\"a.png\" video=\"v.avi\"/></ElementsList>"}, {"a.png", "x"}},
            nullptr},
        {"a video inside the pack only", {{"v.avi", "x"}, {"a.png", "x"}, {"l.xml", "<ElementsList><Texture fname=\"a.png\" video=\"v.avi\"/></ElementsList>"}},
            "lies in the pack, but the game reads it only from the disk"},
        {"a scene and particles", {{"s.scn", "x"}, {"l.xml", "<ElementsList><Scn fname=\"s.scn\"/><Ps fname=\"p.psi\"/></ElementsList>"}},
            "Ps line 1 fname=\"p.psi\": no such file"},
        {"a preload list that adds up", {{"sound/c.ogg", "x"}, {"a.png", "x"}, {"m.ogg", "x"},
                                            {"reslist.xml", "<total val=\"5\"/><fonts/><texture file=\"a.png\"/><sound file=\"c.ogg\"/><bytes file=\"m.ogg\" val=\"2\"/>"}},
            nullptr},
        {"a preload total that does not", {{"a.png", "x"}, {"reslist.xml", "<total val=\"3\"/><texture file=\"a.png\" val=\"2\"/>"}},
            "its total is 3 but its entries add up to 2"},
        {"a preloaded sound outside sound\\", {{"c.ogg", "x"}, {"reslist.xml", "<sound file=\"c.ogg\"/>"}},
            "file=\"sound\\c.ogg\": no such file"},
        {"a preloaded pack that is no pack", {{"p.xml", "<a/>"}, {"reslist.xml", "<texpack subdef=\"p.xml\"/>"}},
            "<texpack> names p.xml, which is not a texture pack"},
        {"a preload entry the game does not know", {{"reslist.xml", "<sprite file=\"a.png\"/>"}},
            "<sprite> is no preload entry the game knows"},
        {"a preload entry without its file", {{"reslist.xml", "<texture/>"}}, "<texture> has no \"file\""},
        {"a volume for an effect that exists", {{"sound/c.ogg", "x"}, {"sound/volumes.xml", "<Sample file=\"c.ogg\" volume=\"0.5\"/>"}}, nullptr},
        {"a volume for no effect", {{"sound/volumes.xml", "<Sample file=\"d.ogg\" volume=\"0.5\"/>"}},
            "Sample line 1 file=\"sound\\d.ogg\": no such file"},
        {"XML that does not parse", {{"x.xml", "<a><b></a>"}}, "x.xml: line 1: does not parse"},
        {"an XML file with no element", {{"x.xml", "<!-- nothing -->"}}, "x.xml: holds no element"},
        {"two names the disk cannot tell apart", {{"a/B.png", "x"}, {"loose/a/b.png", "x"}}, "only in letter case"},
    };
    for (const Case& c : cases) {
        // A new folder for each row, removed at the end of the round, so that files of one row
        // cannot satisfy a reference in the next.
        TempDir dir;
        for (const File& f : c.files) {
            std::string name = f.name;
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. "loose/v.avi" keeps its name and "a.png" becomes "tree/a.png"; Write
            // creates the folders on the way.
            dir.Write(name.rfind("loose/", 0) == 0 ? name : "tree/" + name, f.text);
        }
        std::vector<std::string> errors;
        // The loose folder exists only when the row has a file in it, so CheckContent has to
        // accept a path that is not there.
        bool ok = CheckContent(dir.File("tree"), dir.File("loose"), &errors);
        // All errors are joined so that the expected piece may come from any of them. Further
        // errors beside it do not fail the row.
        std::string all;
        for (const std::string& e : errors)
            all += e + "\n";
        // For a tree that should pass, the errors are printed with the failure, which shows what
        // was wrongly refused.
        if (!c.expected) {
            EXPECT_TRUE(ok) << c.what << ":\n" << all;
        } else {
            // The result and the text are checked apart: a row fails if the tree is accepted, and
            // also if it is refused for another reason than the one expected.
            EXPECT_FALSE(ok) << c.what;
            EXPECT_NE(all.find(c.expected), std::string::npos) << c.what << ": expected \"" << c.expected << "\" in:\n" << all;
        }
    }
}
