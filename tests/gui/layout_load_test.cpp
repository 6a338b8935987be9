/*
 * Feeds small XML layouts to a picture set and checks the elements, fields, log lines and texture
 * pixels that result. A test first registers the pictures, fonts, strings and effect descriptions
 * it needs, then builds a document with Doc and passes it to NewSet, or stores it with File and
 * calls Load. The order matters, because names are resolved while the layout loads. The fixture's
 * engine holds the log, the texture pixels and a switch that makes locks fail, and the board
 * lookup is a global, so tests clear or restore these around a load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "effects/beam_particle_system.h"
#include "effects/particle_system.h"
#include "gui/pictures_set.h"
#include "pictures_set_fixture.h"

namespace {

// Fixture for the layout tests. Expected rectangles and positions further down are computed from
// the two picture sizes set here, so changing a size changes those numbers too.
class LayoutLoadTest : public PicturesSetTest {
protected:
    // p.png is 100 by 40 and q.png 30 by 30. A button with p.png at (10, 20) and no size of its
    // own therefore ends at (110, 60), and a checkbox with q.png at (7, 8) ends at (37, 38).
    void SetUp() override
    {
        PicturesSetTest::SetUp();
        Picture("p.png", 100, 40);
        Picture("q.png", 30, 30);
    }

    // The attributes are pasted straight after the tag name, so a non-empty attrs must begin with
    // a space. Nothing is escaped, which lets a test pass odd values through unchanged.
    static std::string Doc(const std::string& body, const std::string& attrs = "")
    {
        return "<ElementsList" + attrs + ">" + body + "</ElementsList>";
    }

    // Keeps list order and repeated ids, so one comparison checks which elements were added, how
    // many, and in what sequence.
    std::vector<int> Ids(const CPicturesSet* s) const
    {
        std::vector<int> out;
        for (const CPictureElement& e : s->Elements())
            out.push_back(e.id);
        return out;
    }
};

TEST_F(LayoutLoadTest, FileFailuresAddNothing)
{
    // The label doubles as the file name. With a null text nothing is stored under that name,
    // which is how the missing file is produced.
    struct Case {
        const char* name;
        const char* text; // null: no such file
    } cases[] = {
        {"missing file", nullptr},
        {"not well-formed", "<ElementsList><Texture fname=\"p.png\"></ElementsList>"},
        {"no element at all", "<!-- nothing -->"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        CPicturesSet* s = NewSet();
        std::string name = std::string(c.name) + ".xml";
        if (c.text)
            File(name, c.text);
        // A failed load must both return false and leave the set empty. A fresh set per case keeps
        // one failure from hiding behind another.
        EXPECT_FALSE(s->Load(name.c_str())) << c.name;
        EXPECT_EQ(s->ElementCount(), 0u) << c.name;
    }
    // No ElementsList at all still succeeds.
    EXPECT_TRUE(NewSet()->Load((File("other.xml", "<Window/>"), "other.xml")));
}

TEST_F(LayoutLoadTest, AutomaticIdsCountDownAndExplicitIdsMayRepeat)
{
    // The first two elements get automatic ids: leaving the id out and writing id="0" mean the
    // same. The last two share id 7 and differ in x, so a lookup shows which of them it found.
    CPicturesSet* s = NewSet(nullptr, Doc("<Texture fname=\"p.png\"/>"
                                          "<Texture fname=\"p.png\" id=\"0\"/>"
                                          "<Texture fname=\"p.png\" id=\"7\" x=\"1\"/>"
                                          "<Texture fname=\"q.png\" id=\"7\" x=\"2\"/>")
                                          .c_str());
    EXPECT_EQ(Ids(s), (std::vector<int> {-1, -2, 7, 7}));
    // An element added from code draws on the same countdown as the file. After -1 and -2 the next
    // automatic id is -3.
    EXPECT_EQ(s->AddGhost(0, 0, 0, 0, 0), -3);
    // Lookups find the first; setters change every element with the id.
    ASSERT_NE(s->FindElement(7), nullptr);
    EXPECT_EQ(s->FindElement(7)->x, 1.0);
    s->SetAlpha(7, 0.25);
    EXPECT_EQ(s->ElementAt(2).alpha, 0.25);
    EXPECT_EQ(s->ElementAt(3).alpha, 0.25);
    // The first element has id -1, so setting alpha for id 7 must leave it at 1.0.
    EXPECT_EQ(s->ElementAt(0).alpha, 1.0);
}

TEST_F(LayoutLoadTest, ZPropagatesExceptThroughTouch)
{
    // An element without z takes the z of the closest earlier element that set one, starting from
    // 1. The Touch records stand directly after a change, so they show that they inherit the value
    // as well.
    CPicturesSet* s = NewSet(nullptr, Doc("<Texture fname=\"p.png\"/>"
                                          "<Texture fname=\"p.png\" z=\"5\"/>"
                                          "<Texture fname=\"p.png\"/>"
                                          "<Touch tx1=\"0\" ty1=\"0\" tx2=\"5\" ty2=\"5\"/>"
                                          "<Texture fname=\"p.png\" z=\"9\"/>"
                                          "<Touch tx1=\"0\" ty1=\"0\" tx2=\"5\" ty2=\"5\"/>"
                                          "<Ghost/>")
                                          .c_str());
    std::vector<int> zs;
    for (const CPictureElement& e : s->Elements())
        zs.push_back(e.z);
    // Traced through: 1 is the start value, 5 is set and inherited by the next Texture and the
    // Touch, then 9 is set and inherited by the second Touch and the Ghost.
    EXPECT_EQ(zs, (std::vector<int> {1, 5, 5, 5, 9, 9, 9}));
    // A Touch added in code never moves the default either.
    s->AddTouchArea(0, 0, 0, 1, 1);
    EXPECT_EQ(s->Elements().back().z, 9);
}

TEST_F(LayoutLoadTest, ListAttributesFadesAndOrigin)
{
    // Zero is a real fade time and is kept, while a negative one counts as not given and leaves
    // the default of 0.5. In the second case fadein falls back to 0.5 although fadeout="2" is
    // accepted.
    struct Case {
        const char* attrs;
        double fadeIn, fadeOut;
    } cases[] = {
        {"", 0.5, 0.5},
        {" fadein=\"-1\" fadeout=\"2\"", 0.5, 2.0},
        {" fadein=\"0\" fadeout=\"0\"", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        CPicturesSet* s = NewSet(nullptr, Doc("", c.attrs).c_str());
        EXPECT_EQ(s->FadeInTime(), c.fadeIn) << c.attrs;
        EXPECT_EQ(s->FadeOutTime(), c.fadeOut) << c.attrs;
    }
    double x = -1, y = -1;
    CPicturesSet* s = NewSet(nullptr, Doc("", " x=\"40\" y=\"-12.5\"").c_str());
    // Id 0 addresses the list itself, so this reads the origin from the x and y of ElementsList.
    // Starting both variables at -1 proves that the call wrote them.
    ASSERT_TRUE(s->GetPosition(0, &x, &y));
    EXPECT_EQ(x, 40.0);
    EXPECT_EQ(y, -12.5);
}

TEST_F(LayoutLoadTest, TwoTopLevelListsBothLoadAndOthersAreSkipped)
{
    // The file has three top-level elements. Other is passed over together with the Texture inside
    // it, and the unknown tag in the second list is dropped without stopping the load.
    File("two.xml", Doc("<Texture fname=\"p.png\" id=\"1\"/>", " fadein=\"1\"") + "<Other><Texture fname=\"p.png\" id=\"9\"/></Other>"
                        + Doc("<Texture fname=\"p.png\" id=\"2\"/><Unknown id=\"3\"/>", " fadeout=\"3\""));
    CPicturesSet* s = NewSet();
    ASSERT_TRUE(s->Load("two.xml"));
    EXPECT_EQ(Ids(s), (std::vector<int> {1, 2}));
    // Each list sets just one of the fade times. The second list has no fadein, so it must leave
    // the 1.0 from the first list alone instead of putting the default back.
    EXPECT_EQ(s->FadeInTime(), 1.0);
    EXPECT_EQ(s->FadeOutTime(), 3.0);
    // Loading adds to what is there.
    ASSERT_TRUE(s->Load("two.xml"));
    EXPECT_EQ(Ids(s), (std::vector<int> {1, 2, 1, 2}));
}

TEST_F(LayoutLoadTest, MissingRequiredPartsSkipOnlyTheirElement)
{
    // With a font present, the two Text records fail because of their own font attribute: one
    // names a font that does not exist and the other names none.
    MakeFont();
    CPicturesSet* s = NewSet(nullptr, Doc("<Button id=\"1\"/>"
                                          "<Button id=\"2\" fname=\"nope.png\"/>"
                                          "<Checkbox id=\"3\"/>"
                                          "<Slider id=\"4\" bar=\"p.png\"/>"
                                          "<Slider id=\"5\" slider=\"q.png\"/>"
                                          "<Scn id=\"6\" fname=\"missing.scn\"/>"
                                          "<Scn id=\"7\"/>"
                                          "<Ps id=\"8\" fname=\"none.psi\"/>"
                                          "<Psb id=\"9\" fname=\"none.psb\"/>"
                                          "<Text id=\"10\" font=\"NO_FONT\" txt=\"x\"/>"
                                          "<Text id=\"11\" txt=\"x\"/>"
                                          "<Sequence id=\"12\"/>"
                                          "<Custom key=\"k\"/>"
                                          "<Texture id=\"20\"/>"
                                          "<Texture id=\"21\" fname=\"gone.png\"/>"
                                          "<Button id=\"22\" fname=\"p.png\" glow=\"gone.png\"/>")
                                          .c_str());
    // A Texture survives without its picture and a Button without its glow, but a Button without
    // its main picture is dropped. The other records each lack a part their kind cannot do
    // without, and losing them does not disturb the rest.
    EXPECT_EQ(Ids(s), (std::vector<int> {20, 21, 22}));
    // Optional pictures that do not load leave their fields null.
    EXPECT_EQ(s->ElementAt(0).object, nullptr);
    EXPECT_EQ(s->ElementAt(1).object, nullptr);
    EXPECT_NE(s->ElementAt(2).object, nullptr);
    EXPECT_EQ(s->ElementAt(2).glowPicture, nullptr);
    // A Custom record without a value reads as 0.0, the same answer an unknown key gets.
    EXPECT_EQ(s->GetCustomValue("k"), 0.0);
}

TEST_F(LayoutLoadTest, CommonAttributeGroups)
{
    // The Texture with id 1 sets one attribute from each common group. The one with id 2 spells
    // out default values, to show that writing a default acts like leaving it out.
    CPicturesSet* s = NewSet(nullptr, Doc("<Texture id=\"1\" fname=\"p.png\" x=\"10\" y=\"20\" angle=\"90\""
                                          " alpha=\"0.5\" rel_id=\"3\" scale=\"2\" alpha_multiplier=\"0.5\""
                                          " additive=\"1\" autoremove=\"1\" shift_x=\"-200\" shift_time2=\"0.5\"/>"
                                          "<Texture id=\"2\" fname=\"p.png\" alpha=\"1.0\" scale=\"1.0\" angle=\"0\"/>"
                                          "<Button id=\"3\" fname=\"p.png\" active=\"0\"/>")
                                          .c_str());
    const CPictureElement* e = s->FindElement(1);
    ASSERT_NE(e, nullptr);
    // The file gives degrees and the element keeps radians. The literal is 90 degrees with pi
    // rounded to float, 3.1415927410125732 / 2. Pi in double precision would give
    // 1.5707963267948966, which is too far off for this comparison.
    EXPECT_DOUBLE_EQ(e->value, 1.5707963705062866);
    EXPECT_EQ(e->alpha, 0.5);
    // The starting alpha goes into the animator as well as the field. A fade begins from the
    // animator's value, so if the two differed the element would jump when a fade started.
    EXPECT_EQ(e->animator.Value(), 0.5);
    EXPECT_EQ(e->parentId, 3);
    EXPECT_EQ(e->scale, 2.0);
    EXPECT_EQ(e->alphaMultiplier, 0.5);
    EXPECT_TRUE(e->additive);
    // The autoremove attribute ends up as ownership of the object. The second Texture, which lacks
    // it, must not own its picture.
    EXPECT_TRUE(e->ownsObject);
    EXPECT_EQ(e->shiftX, -200.0);
    EXPECT_EQ(e->shiftTime2, 0.5);
    const CPictureElement* plain = s->FindElement(2);
    EXPECT_EQ(plain->value, 0.0);
    EXPECT_FALSE(plain->ownsObject);
    EXPECT_FALSE(s->FindElement(3)->active);
}

TEST_F(LayoutLoadTest, OscillationRangeMoveRotationAndFlashStartFromTheFile)
{
    // The same period_x serves two movements: with a_x it swings by an amplitude, with min_x and
    // max_x it sweeps a range.
    CPicturesSet* s = NewSet(nullptr, Doc("<Texture id=\"1\" fname=\"p.png\" period_x=\"2\" a_x=\"5\"/>"
                                          "<Texture id=\"2\" fname=\"p.png\" x=\"50\" period_x=\"2\" min_x=\"10\" max_x=\"90\"/>"
                                          "<Texture id=\"3\" fname=\"p.png\" period_x=\"2\" min_x=\"0\" max_x=\"90\"/>"
                                          "<Texture id=\"4\" fname=\"p.png\" rotating=\"4\" flash=\"1\"/>")
                                          .c_str());
    double dx = 0, dy = 0, angle = -1;
    EXPECT_TRUE(s->FindElement(1)->animator.GetOscillationOffset(&dx, &dy));
    EXPECT_TRUE(s->FindElement(2)->animator.GetOscillationOffset(&dx, &dy));
    // The offset is relative to the element's own x. At the start it is 0, so the picture stays at
    // 50 and does not jump to 10, the low end of its range.
    EXPECT_DOUBLE_EQ(dx, 0.0) << "the sweep starts where the element is";
    // A range move whose min is 0 is never started.
    EXPECT_FALSE(s->FindElement(3)->animator.GetOscillationOffset(&dx, &dy));
    EXPECT_TRUE(s->FindElement(4)->animator.GetRotation(&angle));
    EXPECT_TRUE(s->FindElement(4)->animator.IsFlashing());
}

TEST_F(LayoutLoadTest, ButtonCheckboxAndTouchHitRectangles)
{
    // Positions are cut to whole pixels, so x 10.7 gives 10. The tx1 and ty1 corner replaces the
    // position only when both are given: 5 and 6 with a size of 100 by 40 end at 105 and 46, while
    // tx1 alone falls back to x and y. With the corner (1, 2) and neither size nor second corner,
    // p.png supplies the size and the rectangle ends at (101, 42).
    struct Case {
        const char* element;
        int left, top, right, bottom;
    } cases[] = {
        {"<Button fname=\"p.png\" x=\"10.7\" y=\"20.2\" width=\"100\" height=\"40\"/>", 10, 20, 110, 60},
        {"<Button fname=\"p.png\" x=\"10\" y=\"20\" tx1=\"5\" ty1=\"6\" width=\"100\" height=\"40\"/>", 5, 6, 105, 46},
        {"<Button fname=\"p.png\" x=\"10\" y=\"20\" tx1=\"5\" width=\"100\" height=\"40\"/>", 10, 20, 110, 60},
        // Without a size, the picture completes what is not given.
        {"<Button fname=\"p.png\" x=\"10\" y=\"20\"/>", 10, 20, 110, 60},
        {"<Button fname=\"p.png\" x=\"10\" y=\"20\" tx1=\"1\" ty1=\"2\" tx2=\"3\" ty2=\"4\"/>", 1, 2, 3, 4},
        {"<Button fname=\"p.png\" x=\"10\" y=\"20\" tx1=\"1\" ty1=\"2\"/>", 1, 2, 101, 42},
        {"<Checkbox fname=\"q.png\" x=\"7\" y=\"8\"/>", 7, 8, 37, 38},
        {"<Touch x=\"3\" y=\"4\" width=\"10\" height=\"20\"/>", 3, 4, 13, 24},
        {"<Touch tx1=\"1\" ty1=\"2\" tx2=\"30\" ty2=\"40\"/>", 1, 2, 30, 40},
    };
    for (const Case& c : cases) {
        CPicturesSet* s = NewSet(nullptr, Doc(c.element).c_str());
        // Each layout holds a single element, so index 0 is the one under test. The assertion
        // stops before that index is read from an empty set.
        ASSERT_EQ(s->ElementCount(), 1u) << c.element;
        const CPictureElement& e = s->ElementAt(0);
        EXPECT_EQ(e.hitLeft, c.left) << c.element;
        EXPECT_EQ(e.hitTop, c.top) << c.element;
        EXPECT_EQ(e.hitRight, c.right) << c.element;
        EXPECT_EQ(e.hitBottom, c.bottom) << c.element;
    }
}

TEST_F(LayoutLoadTest, ButtonTitleAndCheckboxState)
{
    // The title picture has to exist before the layout loads, because the title's position is read
    // only when its picture loaded.
    Picture("t.png", 20, 10);
    CPicturesSet* s = NewSet(nullptr, Doc("<Button id=\"1\" fname=\"p.png\" x=\"10\" y=\"20\" title=\"t.png\""
                                          " title_x=\"30\" title_y=\"25\" glow_speed=\"0.25\"/>"
                                          "<Button id=\"2\" fname=\"p.png\" x=\"10\" y=\"20\" title_x=\"30\" title_y=\"25\"/>"
                                          "<Checkbox id=\"3\" fname=\"q.png\"/>"
                                          "<Checkbox id=\"4\" fname=\"q.png\" checked=\"0\"/>")
                                          .c_str());
    const CPictureElement* b = s->FindElement(1);
    EXPECT_NE(b->picture3, nullptr);
    // On a button, w and h hold the title's position, not a size. Here they are title_x and
    // title_y.
    EXPECT_EQ(b->w, 30.0);
    EXPECT_EQ(b->h, 25.0);
    // The attribute is turned into its reciprocal: 0.25 becomes 1 / 0.25 = 4.0. The second button
    // has no glow_speed and gets 2.0.
    EXPECT_EQ(b->glowSpeed, 4.0);
    // Without a title picture its position is not read.
    EXPECT_EQ(s->FindElement(2)->w, 10.0);
    EXPECT_EQ(s->FindElement(2)->glowSpeed, 2.0);
    // A checkbox starts ticked unless the file says checked="0".
    EXPECT_TRUE(s->IsChecked(3));
    EXPECT_FALSE(s->IsChecked(4));
}

TEST_F(LayoutLoadTest, FirstCustomValueOfAKeyWins)
{
    CPicturesSet* s = NewSet(nullptr, Doc("<Custom key=\"speed\" value=\"2.5\"/>"
                                          "<Custom key=\"speed\" value=\"9\"/>"
                                          "<Custom key=\"name\" value=\"abc\"/>")
                                          .c_str());
    EXPECT_EQ(s->GetCustomValue("speed"), 2.5);
    // A value that is not a number, an absent key and a null key all read as 0.0, so a caller
    // cannot tell them apart by the result.
    EXPECT_EQ(s->GetCustomValue("name"), 0.0);
    EXPECT_EQ(s->GetCustomValue("absent"), 0.0);
    EXPECT_EQ(s->GetCustomValue(nullptr), 0.0);
    // Custom records are kept apart from the elements and do not count as elements.
    EXPECT_EQ(s->ElementCount(), 0u);
}

TEST_F(LayoutLoadTest, ScenePlacementAndPlayback)
{
    CPicturesSet* s = NewSet(nullptr, Doc("<Scn id=\"1\" fname=\"a.scn\"/>"
                                          "<Scn id=\"2\" fname=\"a.scn\" x=\"5\" y=\"6\" fps=\"10\" loop=\"0\" active=\"0\"/>")
                                          .c_str());
    ASSERT_EQ(s->ElementCount(), 2u);
    // Without x and y a scene is placed at (683, 384) and not at the origin, unlike a Texture,
    // whose missing coordinates become 0.
    EXPECT_EQ(s->ElementAt(0).x, 683.0);
    EXPECT_EQ(s->ElementAt(0).y, 384.0);
    // The cast is unchecked. It is valid because id 2 was declared as a Scn, and the same call
    // returns a CTexture for a Texture element.
    auto* second = static_cast<CSceneAnimation*>(s->GetElementObject(2));
    ASSERT_NE(second, nullptr);
    // The frame rate is stored as the time per frame, 1 / 10 = 0.1.
    EXPECT_EQ(second->frameDuration, 0.1);
    EXPECT_FALSE(second->loop);
    EXPECT_FALSE(s->ElementAt(1).active);
}

TEST_F(LayoutLoadTest, ParticlePositionsFromTheFileOrTheDescription)
{
    // The effect descriptions name these two pictures in their Tex attributes, so they are
    // registered under the same paths, backslash included, before any effect loads.
    Picture("particles\\star.png", 32, 16);
    Picture("particles\\ray.png", 8, 64);
    // The description presets (683, 384).
    File("fx\\s.psi", "<ps Lifetime=\"-1\" ParticleLifeMin=\"1\" ParticleLifeMax=\"1\" Direction=\"0\" Spread=\"0\""
                      " SpeedMin=\"0\" SpeedMax=\"0\" GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\""
                      " RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" InitialDistMin=\"0\""
                      " InitialDistMax=\"0\" FadeIn=\"0\" FadeOut=\"0\" OriginXAmplitude=\"0\" OriginYAmplitude=\"0\""
                      " SizeStart=\"1\" SizeEnd=\"1\" SizeVar=\"0\" SpinStart=\"0\" SpinEnd=\"0\" SpinVar=\"0\""
                      " ColorVar=\"0\" AlphaVar=\"0\" PositionX=\"683.0\" PositionY=\"384.0\" ColorStartR=\"1\""
                      " ColorStartG=\"1\" ColorStartB=\"1\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\""
                      " ColorEndB=\"1\" ColorEndA=\"1\" BlendMode=\"2\" ParticleHotX=\"16\" ParticleHotY=\"8\""
                      " ParticleWidth=\"32\" ParticleHeight=\"16\" nEmission=\"10\" bRelative=\"0\""
                      " Tex=\"particles\\star.png\"/>");
    // Tx and Ty are 100 and 50 here, so a point of (7, 8) later on can only have come from the
    // layout.
    File("fx\\r.psb", "<ps Tx=\"100\" Ty=\"50\" Lifetime=\"-1\" ParticleLifeMin=\"1\" ParticleLifeMax=\"1\""
                      " Direction=\"0\" Spread=\"0\" BeamWidthMin=\"8\" BeamWidthMax=\"8\" BeamLengthMin=\"60\""
                      " BeamLengthMax=\"60\" SpawnRadiusMin=\"4\" SpawnRadiusMax=\"4\" BeamEndWidenMin=\"1\""
                      " BeamEndWidenMax=\"1\" BeamLScaleMin=\"1\" BeamLScaleMax=\"1\" BeamWScaleMin=\"1\""
                      " BeamWScaleMax=\"1\" AppearingInterval=\"0.25\" StartRotVelMin=\"0\" StartRotVelMax=\"0\""
                      " RotAccelMin=\"0\" RotAccelMax=\"0\" ColorVar=\"0\" AlphaVar=\"0\" ColorStartR=\"1\""
                      " ColorStartG=\"1\" ColorStartB=\"1\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\""
                      " ColorEndB=\"1\" ColorEndA=\"0\" BlendMode=\"1\" nEmission=\"6\" Tex=\"particles\\ray.png\"/>");
    CPicturesSet* s = NewSet(nullptr, Doc("<Ps id=\"1\" fname=\"fx\\s.psi\"/>"
                                          "<Ps id=\"2\" fname=\"fx\\s.psi\" x=\"40\"/>"
                                          "<Ps id=\"3\" fname=\"fx\\s.psi\" x=\"40\" y=\"50\" fire=\"1\"/>"
                                          "<Psb id=\"4\" fname=\"fx\\r.psb\" x=\"7\" y=\"8\" fire=\"1\"/>")
                                          .c_str());
    ASSERT_EQ(s->ElementCount(), 4u);
    // The position in the description counts only when the layout gives neither coordinate. As
    // soon as one is given the other becomes 0, so x="40" alone yields (40, 0) and not (40, 384).
    struct Case {
        int id;
        double x, y;
    } cases[] = {{1, 683, 384}, {2, 40, 0}, {3, 40, 50}};
    for (const Case& c : cases) {
        const CPictureElement* e = s->FindElement(c.id);
        EXPECT_EQ(e->x, c.x) << "Ps " << c.id;
        EXPECT_EQ(e->y, c.y) << "Ps " << c.id;
        // The element keeps its position as double and the particle system as float. Both must
        // agree, or the effect would appear somewhere other than where its element is.
        EXPECT_EQ(e->Particles()->location.x, float(c.x)) << "Ps " << c.id;
        EXPECT_EQ(e->Particles()->location.y, float(c.y)) << "Ps " << c.id;
        EXPECT_TRUE(e->ownsObject);
    }
    // Loading alone does not start an effect. Without fire="1" its age stays at the stopped marker
    // until code fires it.
    EXPECT_EQ(s->FindElement(1)->Particles()->age, CParticleSystem::kStopped);
    EXPECT_NE(s->FindElement(3)->Particles()->age, CParticleSystem::kStopped);
    CBeamParticleSystem* beams = s->FindElement(4)->BeamParticles();
    EXPECT_EQ(beams->pointX, 7.0f);
    EXPECT_EQ(beams->pointY, 8.0f);
    EXPECT_NE(beams->age, CBeamParticleSystem::kStopped);
    // The same call has to stop both kinds of effect: id 3 is a Ps and id 4 a Psb.
    s->StopParticles(3);
    s->StopParticles(4);
    EXPECT_EQ(s->FindElement(3)->Particles()->age, CParticleSystem::kStopped);
    EXPECT_EQ(beams->age, CBeamParticleSystem::kStopped);
    // An effect that the layout left idle can still be started later through its id.
    s->FireParticles(1);
    EXPECT_NE(s->FindElement(1)->Particles()->age, CParticleSystem::kStopped);
}

// A file of thousands of records adds at most 2000 elements, 64 effects
// among them, with one log line for the rest.
TEST_F(LayoutLoadTest, AFileAddsABoundedNumberOfElementsAndEffects)
{
    Picture("particles\\star.png", 32, 16);
    File("fx\\s.psi", "<ps Lifetime=\"-1\" ParticleLifeMin=\"1\" ParticleLifeMax=\"1\" Direction=\"0\" Spread=\"0\""
                      " SpeedMin=\"0\" SpeedMax=\"0\" GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\""
                      " RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" InitialDistMin=\"0\""
                      " InitialDistMax=\"0\" FadeIn=\"0\" FadeOut=\"0\" OriginXAmplitude=\"0\" OriginYAmplitude=\"0\""
                      " SizeStart=\"1\" SizeEnd=\"1\" SizeVar=\"0\" SpinStart=\"0\" SpinEnd=\"0\" SpinVar=\"0\""
                      " ColorVar=\"0\" AlphaVar=\"0\" PositionX=\"683.0\" PositionY=\"384.0\" ColorStartR=\"1\""
                      " ColorStartG=\"1\" ColorStartB=\"1\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\""
                      " ColorEndB=\"1\" ColorEndA=\"1\" BlendMode=\"2\" ParticleHotX=\"16\" ParticleHotY=\"8\""
                      " ParticleWidth=\"32\" ParticleHeight=\"16\" nEmission=\"10\" bRelative=\"0\""
                      " Tex=\"particles\\star.png\"/>");
    // The effects come first, so both limits are reached in one load: the effect limit among the
    // first 100 records, the element limit among the 3000 pictures after them.
    std::string body;
    for (int i = 0; i < 100; ++i)
        body += "<Ps fname=\"fx\\s.psi\"/>";
    for (int i = 0; i < 3000; ++i)
        body += "<Texture fname=\"p.png\"/>";
    // Lines logged earlier must not be counted, since the test expects exactly one line about
    // skipped records from this load.
    engine.log.clear();
    CPicturesSet* s = NewSet(nullptr, Doc(body).c_str());
    // 64 of the 100 effects are added and 36 refused. Pictures then fill the remaining 1936
    // places, and 1064 of them are left over. The refused effects do not use up element places, or
    // the total would fall short of 2000.
    ASSERT_EQ(s->ElementCount(), 2000u);
    int effects = 0;
    for (const CPictureElement& e : s->Elements())
        effects += e.Particles() != nullptr;
    EXPECT_EQ(effects, 64);
    // 36 effects and 1064 pictures are dropped, yet the log must hold a single line about it. One
    // line per record would flood the log.
    EXPECT_EQ(std::count_if(engine.log.begin(), engine.log.end(),
                            [](const std::string& l) { return l.find("skipped") != std::string::npos; }),
              1);
}

TEST_F(LayoutLoadTest, SequenceFramesFromAPattern)
{
    // Numbering may start at 0 or at 1: the f pictures have no frame 0, while the g pictures start
    // at 000. After the first frame found, loading stops at the first missing number.
    for (int i = 1; i <= 5; ++i)
        Picture("anim\\f" + std::to_string(i) + ".png", 10, 10);
    Picture("anim\\f7.png", 10, 10); // after the gap at 6: never reached
    Picture("anim\\g000.png", 10, 10);
    Picture("anim\\g001.png", 10, 10);
    CPicturesSet* s = NewSet(nullptr, Doc("<Sequence id=\"1\" fname=\"anim\\f%d.png\" fps=\"4\"/>"
                                          "<Sequence id=\"2\" fname=\"anim\\g%03d.png\"/>"
                                          "<Sequence id=\"3\" fname=\"anim\\none%d.png\"/>")
                                          .c_str());
    // A valid pattern that matches no picture still yields an element, with zero frames, so code
    // can find it by its id.
    ASSERT_EQ(s->ElementCount(), 3u);
    CFrameSequence* a = s->FindElement(1)->Sequence();
    EXPECT_EQ(a->frameCount, 5) << "frame 0 is missing, 1 to 5 load";
    // The frame time is the reciprocal of fps, 1 / 4 = 0.25. The second sequence has no fps and
    // gets 0.05, which is 20 frames a second.
    EXPECT_EQ(a->frameTime, 0.25);
    EXPECT_EQ(s->FindElement(2)->Sequence()->frameCount, 2);
    EXPECT_EQ(s->FindElement(2)->Sequence()->frameTime, 0.05);
    EXPECT_EQ(s->FindElement(3)->Sequence()->frameCount, 0);
    // With no frames the current frame is null, so whoever uses a sequence's frame has to allow
    // for that.
    EXPECT_EQ(s->FindElement(3)->Sequence()->CurrentFrame(), nullptr);
}

TEST_F(LayoutLoadTest, SequencePatternsMustHoldExactlyOneIntegerConversion)
{
    // A pattern is filled in with a single frame number, so it must use exactly one integer. Flags
    // and a width are accepted and %% is plain text. A second conversion, a star, %s or %n would
    // take an argument that is never passed, and a length such as l would expect a different type.
    // A precision, a positional argument and a lone percent sign at the end are refused too.
    struct Case {
        const char* pattern;
        bool valid;
    } cases[] = {
        {"f%d.png", true},       {"f%i.png", true},      {"f%03d.png", true},    {"f%-4x.png", true},
        {"f%+ #5X.png", true},   {"100%%_%u.png", true}, {"%o", true},           {"f.png", false},
        {"f%d%d.png", false},    {"f%s.png", false},     {"f%n.png", false},     {"f%.3d.png", false},
        {"f%ld.png", false},     {"f%*d.png", false},    {"f%", false},          {"f%d%", false},
        {"f%%.png", false},      {"f%f.png", false},     {"f%c.png", false},     {"f%1$d.png", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFramePatternValid(c.pattern), c.valid) << c.pattern;
    EXPECT_FALSE(IsFramePatternValid(nullptr));

    // The picture exists, so the first two sequences can be dropped only because of their
    // patterns.
    Picture("x1.png", 10, 10);
    CPicturesSet* s = NewSet(nullptr, Doc("<Sequence id=\"1\" fname=\"x%s.png\"/>"
                                          "<Sequence id=\"2\" fname=\"x%d%n.png\"/>"
                                          "<Sequence id=\"3\" fname=\"x%d.png\"/>")
                                          .c_str());
    // A refused pattern loses the whole element, unlike a valid pattern without pictures, which
    // leaves an empty sequence.
    EXPECT_EQ(Ids(s), (std::vector<int> {3}));
}

TEST_F(LayoutLoadTest, ExcludeClearsAClampedRectangleOfThePicture)
{
    // A 100 by 50 mask picture (padded to 128 by 64).
    Picture("mask.png", 100, 50);
    // The rectangles use different spellings: a start and a size, two corners, and x and y mixed
    // with x2 and y2. The last one also grows by one pixel on every side.
    CPicturesSet* s = NewSet(nullptr, Doc("<Texture id=\"1\" fname=\"mask.png\">"
                                          "<Exclude x=\"10\" y=\"5\" width=\"4\" height=\"3\"/>"
                                          "<Exclude x1=\"80\" y1=\"40\" x2=\"300\" y2=\"200\"/>"
                                          "<Exclude x=\"50\" y=\"0\" x2=\"1367\" y2=\"10\"/>"
                                          "<Exclude x=\"30\" y=\"20\" x2=\"32\" y2=\"22\" space=\"1\"/>"
                                          "</Texture>")
                                          .c_str());
    auto* picture = static_cast<CTexture*>(s->GetElementObject(1));
    ASSERT_NE(picture, nullptr);
    const auto& pixels = engine.textures.at(picture->texture).pixels;
    // Rows lie 128 pixels apart, the padded width, not 100. Using the picture's width here would
    // look at the wrong pixels from the second row on.
    auto cleared = [&](int x, int y) { return pixels[size_t(y) * 128 + size_t(x)] == 0; };
    int count = int(std::count(pixels.begin(), pixels.end(), 0u));
    // 4 x 3, then 80..100 by 40..50 (cut to the picture, not to the padded
    // texture), then 29..33 by 19..23; the rectangle reaching past 1366 is ignored.
    EXPECT_EQ(count, 12 + 20 * 10 + 4 * 4);
    EXPECT_TRUE(cleared(10, 5));
    EXPECT_TRUE(cleared(13, 7));
    // Right and bottom edges are exclusive. From x 10 with width 4 the columns 10 to 13 are
    // cleared and 14 is kept.
    EXPECT_FALSE(cleared(14, 7));
    EXPECT_TRUE(cleared(99, 49));
    // Column 100 lies inside the asked rectangle and the padded texture but outside the 100 pixel
    // wide picture, so it must stay.
    EXPECT_FALSE(cleared(100, 45));
    EXPECT_FALSE(cleared(60, 5));
    // With space="1" the square from (30, 20) to (32, 22) becomes (29, 19) to (33, 23), which is 4
    // by 4 pixels.
    EXPECT_TRUE(cleared(29, 19));
    EXPECT_TRUE(cleared(32, 22));
}

TEST_F(LayoutLoadTest, ExcludeInBoardCellsNeedsARunningBoard)
{
    Picture("mask.png", 400, 300);
    const char* layout = "<Texture id=\"1\" fname=\"mask.png\"><Exclude cx=\"1-2\" cy=\"3\"/></Texture>";
    // Without a board lookup the cells cannot be turned into pixels, so the exclusion is ignored
    // while the picture itself still loads.
    CPicturesSet* without = NewSet(nullptr, Doc(layout).c_str());
    auto* whole = static_cast<CTexture*>(without->GetElementObject(1));
    const auto& untouched = engine.textures.at(whole->texture).pixels;
    EXPECT_EQ(std::count(untouched.begin(), untouched.end(), 0u), 0);

    // Cells of 40 by 30 from (100, 20).
    g_layoutCellRect = [](int c, int r, double* l, double* t, double* w, double* h) {
        *l = 100 + 40 * c;
        *t = 20 + 30 * r;
        *w = 40;
        *h = 30;
        return c >= 0 && r >= 0;
    };
    // Holes are cut during loading, so the lookup has to be in place before this call. It is reset
    // right afterwards because it is global and would otherwise reach into other tests.
    CPicturesSet* with = NewSet(nullptr, Doc(layout).c_str());
    g_layoutCellRect = nullptr;
    auto* picture = static_cast<CTexture*>(with->GetElementObject(1));
    const auto& pixels = engine.textures.at(picture->texture).pixels;
    // Left 141, top 111, right 100 + 80 + 40 + 1 = 221, bottom 20 + 90 + 30 + 1 = 141.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 80 * 30);
    // The first two checks are the opposite corners of the hole, (141, 111) and (220, 140), and
    // the third is the pixel just past it. The factor 512 is the padded row length of the 400
    // pixel wide picture.
    EXPECT_EQ(pixels[size_t(111) * 512 + 141], 0u);
    EXPECT_EQ(pixels[size_t(140) * 512 + 220], 0u);
    EXPECT_NE(pixels[size_t(141) * 512 + 221], 0u);
    EXPECT_EQ(std::count(untouched.begin(), untouched.end(), 0u), 0) << "the first set's picture stays whole";
}

// Holes go into the set's own copy: whoever else shows the picture, now or
// later, sees it whole, and the copy goes when the set does.
TEST_F(LayoutLoadTest, ExcludeCutsACopyAndLeavesTheSharedPictureWhole)
{
    Picture("shared.png", 40, 20);
    // This takes a reference to the shared picture. The test calls GetTexture three times and
    // releases three times, so the cache is left balanced.
    CTexture* shared = cache->GetTexture("shared.png", false);
    ASSERT_NE(shared, nullptr);
    // Counted after the shared picture has loaded, so the copy made for the hole is the one
    // texture that has to be gone again at the end.
    size_t texturesBefore = engine.textures.size();
    CPicturesSet* s = NewSet(nullptr, Doc("<Texture id=\"1\" fname=\"shared.png\" autoremove=\"1\">"
                                          "<Exclude x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></Texture>")
                                          .c_str());
    auto* own = static_cast<CTexture*>(s->GetElementObject(1));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, shared);
    // The copy reports the size of the picture, not of a padded texture, so it is drawn just like
    // the original.
    EXPECT_EQ(own->width, 40);
    EXPECT_EQ(own->height, 20);
    const auto& sharedPixels = engine.textures.at(shared->texture).pixels;
    EXPECT_EQ(std::count(sharedPixels.begin(), sharedPixels.end(), 0u), 0);
    const auto& ownPixels = engine.textures.at(own->texture).pixels;
    EXPECT_EQ(std::count(ownPixels.begin(), ownPixels.end(), 0u), 100);
    // The copy must not be filed under the picture's name, or later users would get the picture
    // with the hole in it.
    EXPECT_EQ(cache->GetTexture("shared.png", false), shared) << "a later request gets the whole picture";
    cache->ReleaseTexture(shared);

    // This destroys the sets, so s and own must not be used below this point.
    sets.clear();
    EXPECT_EQ(engine.textures.size(), texturesBefore) << "the copy is freed with the set";
    EXPECT_EQ(cache->GetTexture("shared.png", false), shared);
    cache->ReleaseTexture(shared);
    cache->ReleaseTexture(shared);
}

TEST_F(LayoutLoadTest, ExcludeWithoutACopyCutsNothing)
{
    Picture("shared.png", 40, 20);
    CTexture* shared = cache->GetTexture("shared.png", false);
    // With locks failing, the pixels cannot be copied. The switch covers just the load and goes
    // back at once, so the later steps run normally.
    engine.failLocks = true;
    CPicturesSet* s = NewSet(nullptr, Doc("<Texture id=\"1\" fname=\"shared.png\">"
                                          "<Exclude x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></Texture>")
                                          .c_str());
    engine.failLocks = false;
    // When no copy can be made, the element shows the shared picture uncut. A missing hole is
    // accepted here, since cutting the shared picture would change it for everybody else.
    EXPECT_EQ(s->GetElementObject(1), shared);
    const auto& pixels = engine.textures.at(shared->texture).pixels;
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 0);
    cache->ReleaseTexture(shared);
}

TEST_F(LayoutLoadTest, IntRanges)
{
    // Spaces around the numbers are allowed, but anything else left over, a missing end or a third
    // number makes the range invalid. A reversed range such as 7-2 is accepted and returned as
    // written, so callers have to cope with a first value above the last.
    struct Case {
        const char* text;
        bool ok;
        int first, last;
    } cases[] = {
        {"3", true, 3, 3}, {"1-4", true, 1, 4}, {" 2 - 5 ", true, 2, 5}, {"7-2", true, 7, 2},
        {"", false, 0, 0}, {"a", false, 0, 0}, {"1-", false, 0, 0},      {"1-2-3", false, 0, 0},
        {"1x", false, 0, 0},
    };
    for (const Case& c : cases) {
        int a = -99, b = -99;
        EXPECT_EQ(ParseIntRange(c.text, &a, &b), c.ok) << c.text;
        // The outputs are compared only on success. What they hold after a failure is not promised
        // here.
        if (c.ok) {
            EXPECT_EQ(a, c.first) << c.text;
            EXPECT_EQ(b, c.last) << c.text;
        }
    }
    // A null text must be turned down before the outputs are touched, as these are null too.
    EXPECT_FALSE(ParseIntRange(nullptr, nullptr, nullptr));
}

TEST_F(LayoutLoadTest, TextsFromTheStringTable)
{
    CFont* font = MakeFont();
    ASSERT_NE(font, nullptr);
    // The first entry carries its own scale and line spacing, the second a picture to show in
    // place of the words. The table has to be filled before the layout loads, because texts are
    // looked up at that time.
    std::string table = "<String en=\"Play\" tr=\"Spielen\" scale=\"1.5\" line_space=\"4\"/>"
                        "<String en=\"Logo\" png=\"q.png\" dx=\"2\" dy=\"3\"/>";
    ASSERT_TRUE(strings.LoadFromMemory(table.data(), table.size()));
    CPicturesSet* s = NewSet(nullptr, Doc("<Text id=\"1\" font=\"FONT_test\" txt=\"Play\" scale=\"2\" line_space=\"9\"/>"
                                          "<Text id=\"2\" font=\"FONT_test\" txt=\"Untranslated\" line_space=\"9\"/>"
                                          "<Text id=\"3\" font=\"FONT_test\" txt=\"Logo\" x=\"100\" x2=\"300\" y=\"10\"/>"
                                          "<Text id=\"4\" font=\"FONT_test\" txt=\"Logo\" x2=\"300\" y2=\"90\"/>"
                                          "<Text id=\"5\" font=\"FONT_test\" x1=\"7\"/>")
                                          .c_str());
    ASSERT_EQ(s->ElementCount(), 5u);
    EXPECT_STREQ(s->GetText(1), "Spielen");
    EXPECT_EQ(s->FindElement(1)->scale, 1.5) << "the table's scale wins";
    EXPECT_EQ(s->FindElement(1)->lineSpace, 4) << "the table's line spacing wins";
    // Text without a table entry is shown as written, and the element's own line spacing then
    // applies.
    EXPECT_STREQ(s->GetText(2), "Untranslated");
    EXPECT_EQ(s->FindElement(2)->lineSpace, 9);
    // A picture in place of the text: x centred in the box (x += dx first),
    // or right-aligned at x2 without x.
    const CPictureElement* p = s->FindElement(3);
    // A table entry with a picture changes the kind of the element, so code that looks up id 3
    // finds a picture and not a text.
    EXPECT_EQ(p->kind, PE_TEXTURE);
    // First dx moves x from 100 to 102. The middle of 102 to 300 is 99 + 102 = 201, and taking off
    // half of the 30 pixel picture gives 186.
    EXPECT_EQ(p->x, (300.0 - 102.0) * 0.5 + 102.0 - 15.0);
    EXPECT_EQ(p->y, 13.0);
    const CPictureElement* q = s->FindElement(4);
    // Right-aligned, the picture starts at 300 - 30 = 270 and dx moves it to 272. Vertically, 90 -
    // 30 + 3 gives 63.
    EXPECT_EQ(q->x, 300.0 - 30.0 + 2.0);
    EXPECT_EQ(q->y, 90.0 - 30.0 + 3.0);
    // A text without "txt" still gets a buffer that code can fill.
    EXPECT_STREQ(s->GetText(5), "");
    EXPECT_EQ(s->FindElement(5)->x, 7.0);
    // For a text, w holds x2, and -20000 marks that none was given.
    EXPECT_EQ(s->FindElement(5)->w, -20000.0);
    s->SetText(5, "filled later");
    EXPECT_STREQ(s->GetText(5), "filled later");
}

TEST_F(LayoutLoadTest, TextSplitIntoLinesOfAtMostNCharacters)
{
    CFont* font = MakeFont();
    ASSERT_NE(font, nullptr);
    // Words are packed while the line stays within 9 characters, and a longer word is cut. "one
    // two" has 7 and "three" no longer fits. The 13 letters of "fourteenchars" break into
    // "fourteenc" and "hars", and "x" still fits after the rest.
    CPicturesSet* s = NewSet(nullptr, Doc("<Text id=\"0\" font=\"FONT_test\" txt=\"one two three fourteenchars x\""
                                          " line=\"9\" x=\"10.5\" y=\"20.7\" scale=\"0.5\"/>"
                                          "<Text id=\"4\" font=\"FONT_test\" txt=\"\" line=\"5\"/>")
                                          .c_str());
    std::vector<std::string> lines;
    std::vector<double> ys;
    for (const CPictureElement& e : s->Elements()) {
        // Every line becomes an element of its own and all of them share one automatic id, so a
        // call with that id reaches the whole text. No element has id 4, because an empty text
        // gives no lines.
        EXPECT_EQ(e.id, -1);
        EXPECT_EQ(e.x, 10.0);
        EXPECT_EQ(e.scale, 0.5);
        EXPECT_TRUE(e.ownsObject);
        lines.push_back(e.text);
        ys.push_back(e.y);
    }
    EXPECT_EQ(lines, (std::vector<std::string> {"one two", "three", "fourteenc", "hars x"}));
    // The y of 20.7 is cut to 20 before the lines are laid out, and each further line lies 10
    // lower.
    EXPECT_EQ(ys, (std::vector<double> {20, 30, 40, 50}));
}

TEST_F(LayoutLoadTest, TextCopiesAreCutToTheirBuffers)
{
    CFont* font = MakeFont();
    // Longer than either text buffer, so both limits below are reached.
    std::string longText(6000, 'a');
    File("long.xml", Doc("<Text id=\"1\" font=\"FONT_test\" txt=\"" + longText + "\"/>"));
    CPicturesSet* s = NewSet();
    ASSERT_TRUE(s->Load("long.xml"));
    // 999 characters and the terminator make 1000 bytes. Setting the text later is cut at the same
    // length as loading it.
    EXPECT_EQ(std::string(s->GetText(1)).size(), 999u);
    s->SetText(1, longText.c_str());
    EXPECT_EQ(std::string(s->GetText(1)).size(), 999u);
    s->AddTextCopy(font, longText.c_str(), 2, 0, 0, -20000, -20000, 0);
    // A text added by this call has more room, 4999 characters and the terminator, and SetText has
    // to respect the limit of the particular element.
    EXPECT_EQ(std::string(s->GetText(2)).size(), 4999u);
    s->SetText(2, longText.c_str());
    EXPECT_EQ(std::string(s->GetText(2)).size(), 4999u);

    // A borrowed text is never written; a caller's buffer only within the size given.
    static const char fixed[] = "fixed";
    s->AddText(font, fixed, 3, 0, 0, -20000, -20000, 0);
    s->SetText(3, "changed");
    EXPECT_STREQ(s->GetText(3), "fixed");
    char mine[8] = "mine";
    s->SetTextBuffer(1, mine);
    s->SetText(1, "overflowing");
    EXPECT_STREQ(mine, "mine") << "a buffer of unknown size is not written";
    // With the size known, 8 bytes hold 7 characters and the terminator, so "overflowing" is cut
    // to "overflo".
    s->SetTextBuffer(1, mine, sizeof mine);
    s->SetText(1, "overflowing");
    EXPECT_STREQ(mine, "overflo");
    // The element uses the caller's array itself, not a copy of it, so the array has to stay alive
    // for as long as the text is read.
    EXPECT_EQ(s->GetText(1), mine);
}

} // namespace

TEST_F(LayoutLoadTest, HostileNumbersTakeTheirDefaultsWithALogLine)
{
    MakeFont();
    Picture("mask.png", 100, 50);
    // Each layout has numbers that are too large, not finite, too small to use or only partly
    // numeric. The attribute named is one that has to show up in the log, while the check looks at
    // the values that took the place of the bad ones.
    struct Case {
        const char* element;
        const char* attribute; // named in the log line
        std::function<void(const CPictureElement&)> check;
    } cases[] = {
        {"<Button fname=\"p.png\" x=\"10\" y=\"20\" tx1=\"99999999999\" ty1=\"2\" tx2=\"3\" ty2=\"4\"/>", "tx1",
         [](const CPictureElement& e) {
             // tx1 takes its default -1, so the corner is the element's position.
             EXPECT_EQ(e.hitLeft, 10);
             // The file's ty1="2" was readable, yet it is not used: the corner counts only as a
             // pair, so once tx1 is lost the top comes from y as well.
             EXPECT_EQ(e.hitTop, 20);
             EXPECT_EQ(e.hitRight, 3);
         }},
        {"<Texture id=\"1\" fname=\"p.png\" x=\"1e300\" y=\"5\"/>", "x",
         [](const CPictureElement& e) { EXPECT_EQ(e.x, 0.0); EXPECT_EQ(e.y, 5.0); }},
        {"<Texture id=\"1\" fname=\"p.png\" x=\"nan\" y=\"-inf\"/>", "x",
         [](const CPictureElement& e) { EXPECT_EQ(e.x, 0.0); EXPECT_EQ(e.y, 0.0); }},
        {"<Texture id=\"1\" fname=\"p.png\" x=\"12abc\"/>", "x", [](const CPictureElement& e) { EXPECT_EQ(e.x, 0.0); }},
        {"<Texture id=\"1\" fname=\"p.png\" alpha=\"nan\" scale=\"inf\" alpha_multiplier=\"1e300\"/>", "alpha",
         [](const CPictureElement& e) {
             // These defaults are 1 and not 0, so a bad number leaves the picture visible at its
             // normal size.
             EXPECT_EQ(e.alpha, 1.0);
             EXPECT_EQ(e.scale, 1.0);
             EXPECT_EQ(e.alphaMultiplier, 1.0);
         }},
        {"<Texture id=\"1\" fname=\"p.png\" angle=\"inf\" shift_x=\"-1e300\" shift_time1=\"nan\"/>", "angle",
         [](const CPictureElement& e) {
             EXPECT_EQ(e.value, 0.0);
             EXPECT_EQ(e.shiftX, 0.0);
             EXPECT_EQ(e.shiftTime1, 0.0);
         }},
        {"<Texture id=\"1\" fname=\"p.png\" period_x=\"1e-320\" a_x=\"5\" rotating=\"1e-9\"/>", "period_x",
         [](const CPictureElement& e) {
             double dx, dy, angle;
             EXPECT_FALSE(e.animator.GetOscillationOffset(&dx, &dy)) << "a period too short to animate is none";
             EXPECT_FALSE(e.animator.GetRotation(&angle));
         }},
        {"<Text font=\"FONT_test\" txt=\"a\" x=\"-1e300\" y=\"inf\" x2=\"nan\"/>", "x",
         [](const CPictureElement& e) {
             // A text's missing coordinates are -20000 and not 0, so unreadable ones become the
             // same marker.
             EXPECT_EQ(e.x, -20000.0);
             EXPECT_EQ(e.y, -20000.0);
             EXPECT_EQ(e.w, -20000.0);
         }},
        {"<Slider bar=\"p.png\" slider=\"q.png\" sidemarginw=\"1e300\"/>", "sidemarginw",
         [](const CPictureElement& e) { EXPECT_EQ(e.sideMargin, 0); }},
        {"<Touch x=\"-2147483648\" y=\"0\" width=\"2147483647\" height=\"1\"/>", "width",
         [](const CPictureElement& e) {
             EXPECT_EQ(e.hitLeft, -1);
             EXPECT_EQ(e.hitRight, -1);
         }},
        {"<Ghost id=\"4\" num=\"99999999999\" z=\"nan\"/>", "num",
         [](const CPictureElement& e) { EXPECT_EQ(e.number, 0); }},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a line from an earlier layout cannot satisfy the search below.
        engine.log.clear();
        CPicturesSet* s = NewSet(nullptr, Doc(c.element).c_str());
        // A bad number costs only its own value. The element is still added.
        ASSERT_EQ(s->ElementCount(), 1u) << c.element;
        c.check(s->ElementAt(0));
        // The leading space and the equals sign pin down the whole name. Searching for x alone
        // would also match inside tx1 or shift_x.
        std::string needle = std::string(" ") + c.attribute + "=\"";
        bool logged = std::any_of(engine.log.begin(), engine.log.end(),
                                  [&](const std::string& line) { return line.find(needle) != std::string::npos; });
        EXPECT_TRUE(logged) << c.element;
    }

    // Growing an exclusion by INT_MIN overflowed; now it does not grow it.
    CPicturesSet* s = NewSet(nullptr, Doc("<Texture id=\"1\" fname=\"mask.png\">"
                                          "<Exclude x=\"10\" y=\"5\" width=\"4\" height=\"3\" space=\"-2147483648\"/>"
                                          "</Texture>")
                                          .c_str());
    auto* picture = static_cast<CTexture*>(s->GetElementObject(1));
    ASSERT_NE(picture, nullptr);
    const auto& pixels = engine.textures.at(picture->texture).pixels;
    // 4 x 3 = 12 pixels: the rectangle is cut at the size given, with no growth.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 12);

    // The list's own numbers.
    s = NewSet(nullptr, Doc("", " fadein=\"nan\" fadeout=\"1e300\" x=\"inf\" y=\"1e300\"").c_str());
    // The list's own numbers follow the same rule: fades go back to 0.5 and the origin to (0, 0).
    EXPECT_EQ(s->FadeInTime(), 0.5);
    EXPECT_EQ(s->FadeOutTime(), 0.5);
    double x = -1, y = -1;
    ASSERT_TRUE(s->GetPosition(0, &x, &y));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}
