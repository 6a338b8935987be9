#ifndef TESTS_SUPPORT_VIDEO_FIXTURE_H
#define TESTS_SUPPORT_VIDEO_FIXTURE_H
/*
 * A short video made in the test with libavcodec: lossless (FFV1 over
 * B, G, R bytes) in an AVI file, so that decoded frames can be compared exactly with
 * the picture that went in. The same arguments always give the same bytes.
 */
#include <cstdint>
#include <string>

// The colour of pixel (x, y) of frame k (y = 0 is the top row): 0xRRGGBB.
uint32_t TestVideoPixel(int k, int x, int y);

// Writes frames frames of width by height at fps frames per second to path.
// False (and a reason) when the encoder or the file cannot be made.
bool MakeTestVideo(const std::string& path, int width, int height, int frames, int fps, std::string* error = nullptr);

#endif
