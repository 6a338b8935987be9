#include <gtest/gtest.h>

#include <string>

#include "dialogs/personage.h"
#include "gui/pictures_set.h"
#include "platform/headless/memory_sound.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "support/content_world.h"
#include "support/gui_harness.h"
#include "support/ogg_fixture.h"

namespace {

// The dialogue's own layout and dialogues file in a scratch program
// folder, at 30 frames a second.
class PersonageTest : public ::testing::Test {
protected:
    PersonageTest()
    {
        h.frameMs = 33;
        h.Program().Write("dialogs/personage.xml", "<ElementsList fadein=\"0.5\" fadeout=\"0.5\">"
                                                   "<Touch id=\"1000\" x=\"0\" y=\"0\" width=\"1366\" height=\"768\"/>"
                                                   "</ElementsList>");
        h.Program().Write("graph/city/personage.xml",
            "<Personage name=\"Plain\"><Text txt=\"one\"/><Text txt=\"two\"/></Personage>"
            "<Personage name=\"Storm\"><Text txt=\"before\"/><Text txt=\"2\"/><Text txt=\"after\"/>"
            "<Text txt=\"2\"/><Text txt=\"last\"/></Personage>"
            "<Personage name=\"Outro\"><Text txt=\"a\"/><Text txt=\"2\"/><Text txt=\"b\"/><Text txt=\"c\"/></Personage>"
            "<Personage name=\"Plain\" pause=\"2.5\"><Text txt=\"three\"/></Personage>");
        h.Program().Write("sound/thunder.ogg", MakeOggTone(1, 22050, 22050));
        h.Program().Write("dialogs/game.txt", "<window w=\"1366\" h=\"768\" id=\"3\"/>");
        h.widgets->SetMainDialog("dialogs\\game.txt", nullptr, nullptr);
        g_profiles->AddProfile("P", 0);
        g_profiles->SetActiveProfile(0);
        owner.onMessage = [this](int code, CPicturesSet*) {
            if (code == PERSONAGE_DONE) {
                outroDoneWhenReported = g_profiles->IsOutroDone();
                dialogue.reset();
            }
        };
    }

    void Start(const char* name)
    {
        dialogue = std::make_unique<CPersonage>();
        dialogue->Start(&owner, name);
        thunder = g_soundManager->GetSample("thunder.ogg");
    }
    // One frame: the dialogue is updated by its owner, as the menu does.
    void Frames(int n)
    {
        for (int i = 0; i < n && dialogue; ++i) {
            dialogue->Update(h.FrameSeconds());
            h.RunFrames(1);
        }
    }
    void Press()
    {
        dialogue->OnMessage(MSG_DONE, dialogue->layout.get());
    }
    int ThunderPlays()
    {
        int n = 0;
        MemorySoundSystem* mem = Headless_MemorySound(h.env.platform.get());
        for (const MemorySoundEvent& e : mem->log->Events())
            if (e.kind == MemorySoundEvent::Play && e.buffer == thunderBuffer)
                ++n;
        return n;
    }
    void NoteThunderBuffer()
    {
        MemorySoundSystem* mem = Headless_MemorySound(h.env.platform.get());
        mem->log->Clear();
        thunder->Buffer()->SetPosition(0);
        thunderBuffer = mem->log->Events().back().buffer;
        mem->log->Clear();
    }
    double LineAlpha(int n) const { return dialogue->layout->GetAlpha(10 + n); }

    GuiHarness h;
    RecordingReceiver owner;
    std::unique_ptr<CPersonage> dialogue;
    CSoundSample* thunder = nullptr;
    int thunderBuffer = 0;
    bool outroDoneWhenReported = false;
};

// Every Personage of the name adds its lines; the last one's pause counts.
TEST_F(PersonageTest, LinesComeFromEveryDialogueOfTheNameAfterItsPause)
{
    Start("Plain");
    EXPECT_EQ(dialogue->lineCount, 3);
    EXPECT_STREQ(dialogue->layout->GetText(10), "one");
    EXPECT_STREQ(dialogue->layout->GetText(12), "three");
    EXPECT_EQ(LineAlpha(0), 1.0);
    EXPECT_EQ(LineAlpha(1), 0.0);
    EXPECT_FALSE(dialogue->thunderBlocks);
    Frames(74); // 2.44 s
    EXPECT_EQ(dialogue->layout->Alpha(), 0.0) << "nothing shows during the pause";
    Frames(20);
    EXPECT_EQ(dialogue->layout->Alpha(), 1.0);
    Press();
    Frames(20);
    EXPECT_EQ(dialogue->current, 1);
    EXPECT_EQ(LineAlpha(0), 0.0);
    EXPECT_EQ(LineAlpha(1), 1.0);
    Press();
    Press(); // the last line: the layout fades out, then the owner hears
    EXPECT_TRUE(owner.codes.empty());
    Frames(20);
    EXPECT_EQ(dialogue, nullptr);
    EXPECT_EQ(owner.codes, (std::vector<int> { PERSONAGE_DONE }));
}

TEST_F(PersonageTest, ANameWithoutLinesEndsAtTheFirstPress)
{
    Start("Nobody");
    EXPECT_EQ(dialogue->lineCount, 0);
    Frames(20);
    Press();
    Frames(20);
    EXPECT_EQ(dialogue, nullptr);
}

// At 30 frames a second the clock goes 0.033, 0.067, 0.100, 0.133: the
// flash comes in the first frame past 0.1 s, once; presses wait through the
// thunder and the pause after it, and then the dialogue moves on by itself.
TEST_F(PersonageTest, TheThunderAtThirtyFramesASecond)
{
    Start("Storm");
    NoteThunderBuffer();
    EXPECT_TRUE(dialogue->thunderBlocks);
    Frames(20);
    Press();
    ASSERT_EQ(dialogue->current, 1);
    EXPECT_EQ(dialogue->thunderState, THUNDER_STRIKE);
    Frames(3);
    EXPECT_EQ(ThunderPlays(), 0);
    Frames(1);
    EXPECT_EQ(ThunderPlays(), 1);
    EXPECT_GT(dialogue->thunderClock, 0.4) << "the clock jumped on at the flash";
    Frames(30);
    EXPECT_EQ(ThunderPlays(), 1) << "one flash";
    Press();
    EXPECT_EQ(dialogue->current, 1) << "presses wait while the thunder runs";
    Frames(90); // past 4 s on the thunder's clock
    EXPECT_EQ(dialogue->thunderState, THUNDER_WAIT);
    Press();
    EXPECT_EQ(dialogue->current, 1);
    Frames(62);
    EXPECT_EQ(dialogue->thunderState, THUNDER_DONE);
    EXPECT_EQ(dialogue->current, 2) << "moved on by itself";
    // The second thunder line starts its clock anew and flashes again.
    Frames(20);
    Press();
    ASSERT_EQ(dialogue->current, 3);
    EXPECT_EQ(dialogue->thunderState, THUNDER_STRIKE);
    EXPECT_LT(dialogue->thunderClock, 0.05);
    Frames(4);
    EXPECT_EQ(ThunderPlays(), 2);
}

// In the outro presses go on during the thunder; the thunder's own step
// afterwards does not skip the line the player has moved to.
TEST_F(PersonageTest, TheOutrosThunderNeverSkipsALine)
{
    Start("Outro");
    EXPECT_TRUE(dialogue->isOutro);
    EXPECT_FALSE(dialogue->thunderBlocks);
    Frames(20);
    Press();
    ASSERT_EQ(dialogue->current, 1);
    Frames(10);
    Press(); // read on during the thunder
    EXPECT_EQ(dialogue->current, 2);
    Frames(200); // the thunder ends
    EXPECT_EQ(dialogue->thunderState, THUNDER_DONE);
    EXPECT_EQ(dialogue->current, 2) << "still on the line being read";
    Press();
    Frames(20);
    EXPECT_EQ(dialogue->current, 3);
    EXPECT_FALSE(g_profiles->IsOutroDone()) << "not before the last line has been read";
    Press();
    Frames(30);
    EXPECT_EQ(dialogue, nullptr);
    EXPECT_TRUE(outroDoneWhenReported) << "marked before the owner hears";
}

// A file naming thousands of lines (each an element of the layout) is read
// up to the limit, with one log line, and in bounded time.
TEST_F(PersonageTest, ADialogueReadsAtMostItsLimitOfLines)
{
    std::string file;
    for (int copy = 0; copy < 3; ++copy) {
        file += "<Personage name=\"Long\">";
        for (int i = 0; i < 2000; ++i)
            file += "<Text txt=\"line " + std::to_string(i) + "\"/>";
        file += "</Personage>";
    }
    h.Program().Write("graph/city/personage.xml", file);
    LogCapture log;
    Start("Long");
    EXPECT_EQ(dialogue->lineCount, CPersonage::kMaxLines);
    EXPECT_STREQ(dialogue->layout->GetText(10 + CPersonage::kMaxLines - 1), "line 99");
    EXPECT_EQ(dialogue->layout->GetText(10 + CPersonage::kMaxLines), nullptr);
    EXPECT_EQ(log.Count("lines after the 100th skipped"), 1u);
    Frames(2);
}

TEST_F(PersonageTest, ATownDialogueIsHandedToTheHost)
{
    struct Host : CPersonageHost, CMessage {
        CMessage* AdoptPersonage(std::unique_ptr<CPersonage> p) override
        {
            kept = std::move(p);
            return this;
        }
        void OnMessage(int, CPicturesSet*) override {}
        std::unique_ptr<CPersonage> kept;
    } host;
    EXPECT_FALSE(Personage_StartHosted("Plain")) << "no host";
    g_personageHost = &host;
    EXPECT_TRUE(Personage_StartHosted("Plain"));
    ASSERT_NE(host.kept, nullptr);
    EXPECT_EQ(host.kept->owner, &host);
    EXPECT_EQ(host.kept->lineCount, 3);
    EXPECT_EQ(g_personage, host.kept.get());
    g_personageHost = nullptr;
    host.kept.reset();
    EXPECT_EQ(g_personage, nullptr);
}

} // namespace
