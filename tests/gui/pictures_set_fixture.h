#ifndef TESTS_GUI_PICTURES_SET_FIXTURE_H
#define TESTS_GUI_PICTURES_SET_FIXTURE_H
/*
 * What the picture-set tests share: an in-memory engine that records every
 * quad, a resource cache over it with the effects' description loaders
 * and a scene stand-in, a test font, and an owner that records messages.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/effects_loaders.h"
#include "gui/pictures_set.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/string_table.h"
#include "services/resources/texture.h"
#include "support/resource_test_engine.h"

// Records every message; onMessage, when set, runs after recording.
struct RecordingOwner : CMessage {
    void OnMessage(int code, CPicturesSet* sender) override
    {
        codes.push_back(code);
        senders.push_back(sender);
        if (onMessage)
            onMessage(code, sender);
    }
    std::vector<int> codes;
    std::vector<CPicturesSet*> senders;
    std::function<void(int, CPicturesSet*)> onMessage;
};

// Scenes: any file named in sceneFrames loads, with that many frames.
struct FakeScene {
    std::string name;
    int frames = 0;
};

class PicturesSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Effects_InstallResourceLoaders();
        InstallFakeScenes();
        cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
        previousStrings = g_strings;
        g_strings = &strings;
    }

    void TearDown() override
    {
        sets.clear();
        cache.reset();
        g_resourceCache = nullptr;
        g_resourceLoaders = CResourceLoaders();
        g_strings = previousStrings;
        EXPECT_TRUE(g_picturesSets.empty()) << "a set outlived its test";
        EXPECT_EQ(engine.outstandingBuffers, 0) << "file buffers not given back";
    }

    static void InstallFakeScenes()
    {
        CResourceLoaders& L = g_resourceLoaders;
        L.newScene = [] { return reinterpret_cast<CScene2D*>(new FakeScene); };
        L.deleteScene = [](CScene2D* s) { delete reinterpret_cast<FakeScene*>(s); };
        L.loadScene = [](CScene2D* s, const char* name, int, int) {
            auto* f = reinterpret_cast<FakeScene*>(s);
            f->name = name;
            f->frames = std::string(name).find("missing") == std::string::npos ? 4 : 0;
            return f->frames > 0 ? 0 : -1;
        };
        L.sceneFrameCount = [](const CScene2D* s) { return reinterpret_cast<const FakeScene*>(s)->frames; };
        L.releaseSceneTextures = [](CScene2D*) {};
        L.renderScene = [](CScene2D*, int, double, double, double, double, bool, double) {};
    }

    void Picture(const std::string& name, int w, int h) { engine.AddFile(name, FakeImage(w, h)); }
    void File(const std::string& name, const std::string& text) { engine.AddFile(name, text); }

    // A font whose every glyph from '!' on is 10 by 20 pixels, no margins.
    CFont* MakeFont(const char* name = "FONT_test")
    {
        std::vector<uint8_t> table(CFont::kTableSize, 0);
        for (int k = 0; k < 256; ++k) {
            const uint16_t rec[4] = {0, 0, 10, 20};
            for (int i = 0; i < 4; ++i) {
                table[size_t(k * 8 + i * 2)] = uint8_t(rec[i] & 0xFF);
                table[size_t(k * 8 + i * 2 + 1)] = uint8_t(rec[i] >> 8);
            }
        }
        engine.AddFile("fonts\\test.fnt", table);
        Picture("fonts\\test.png", 64, 32);
        CFont* font = cache->CreateFont(name, "test.png", "test.fnt", 1.0, 1.0);
        if (font)
            font->marginW = 0;
        return font;
    }

    // A set owned by the test, deleted at the end unless released.
    CPicturesSet* NewSet(CMessage* owner = nullptr, const char* layout = nullptr)
    {
        sets.push_back(std::make_unique<CPicturesSet>(owner, 0));
        if (layout) {
            File("layout.xml", layout);
            EXPECT_TRUE(sets.back()->Load("layout.xml"));
        }
        return sets.back().get();
    }

    // Gives up the test's hold on a set that a handler deletes.
    void Release(CPicturesSet* set)
    {
        for (auto& s : sets)
            if (s.get() == set)
                (void)s.release();
    }

    // Quads of one texture, or of all when tex is -1.
    std::vector<engineQuad> Quads(HTEXTURE tex = HTEXTURE(-1)) const
    {
        std::vector<engineQuad> out;
        for (const engineQuad& q : engine.quads)
            if (tex == HTEXTURE(-1) || q.tex == tex)
                out.push_back(q);
        return out;
    }

    static uint32_t AlphaByte(const engineQuad& q) { return q.v[0].col >> 24; }

    ResourceTestEngine engine;
    std::unique_ptr<CResourceCache> cache;
    CStringTable strings;
    CStringTable* previousStrings = nullptr;
    std::vector<std::unique_ptr<CPicturesSet>> sets;
};

#endif
