#ifndef ENGINE_PACK_SCRAMBLE_H
#define ENGINE_PACK_SCRAMBLE_H
#include <cstdint>

// Every byte of the resource pack's directory and entries, and of an
// attached zip pack, is XORed with this constant. The pack reader, the
// packer and the engine's zip read function share it.
constexpr uint8_t kPackScrambleByte = 0xA7;

#endif
