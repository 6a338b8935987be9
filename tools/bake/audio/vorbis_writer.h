#ifndef TOOLS_BAKE_AUDIO_VORBIS_WRITER_H
#define TOOLS_BAKE_AUDIO_VORBIS_WRITER_H
/*
 * Ogg Vorbis files from synthesised sound, through libvorbisenc.
 *
 * The stream serial is given by the caller (the baker derives it from the
 * file name), and no comment but the library's vendor string is written, so
 * the same samples always give the same bytes.
 */
#include <cstdint>
#include <string>
#include <vector>

namespace bake {

class Sound;

// Encodes the sound at the given quality (-0.1 .. 1.0, variable bit rate).
// Samples beyond -1..1 are clipped. False for an empty sound or when the
// encoder refuses the rate and channels.
bool EncodeVorbis(const Sound& sound, float quality, uint32_t serial, std::vector<uint8_t>* out);

// EncodeVorbis and write the file; false with a line on stderr on failure.
bool WriteVorbis(const std::string& path, const Sound& sound, float quality, uint32_t serial);

// A stable serial for a file name (FNV-1a; never 0).
uint32_t StreamSerial(const std::string& name);

} // namespace bake

#endif
