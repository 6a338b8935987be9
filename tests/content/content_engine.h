#ifndef TESTS_CONTENT_CONTENT_ENGINE_H
#define TESTS_CONTENT_CONTENT_ENGINE_H
/*
 * The resource test engine over the baked content: every pack entry is a
 * file, and JPEG pictures load as textures of their own size as PNGs do.
 */
#include "content/content_baked.h"
#include "support/resource_test_engine.h"

class ContentEngine : public ResourceTestEngine {
public:
    explicit ContentEngine(const BakedContent& content);

    HTEXTURE Texture_Load(const char* filename, uint32_t size = 0, bool bMipmap = false) override;

private:
    HTEXTURE m_nextJpeg = 0x100000;
};

// The width and height of a baseline or progressive JPEG from its frame
// header; false when there is none.
bool JpegSize(const std::vector<uint8_t>& bytes, int* w, int* h);

#endif
