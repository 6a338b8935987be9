#ifndef TESTS_SUPPORT_OGG_FIXTURE_H
#define TESTS_SUPPORT_OGG_FIXTURE_H
/*
 * Small Ogg Vorbis files made in the test with libvorbisenc. The same
 * arguments always give the same bytes (fixed stream serial, no clock).
 */
#include <cstdint>
#include <vector>

// Encodes interleaved float samples (-1 .. 1) of channels channels at rate.
// Empty when the encoder refuses the format.
std::vector<uint8_t> EncodeOggVorbis(int channels, int rate, const std::vector<float>& interleaved);

// frames frames of a sine tone of hz (each further channel a fifth above
// the one before) at amplitude.
std::vector<uint8_t> MakeOggTone(int channels, int rate, int frames, double hz = 440.0, double amplitude = 0.5);

#endif
