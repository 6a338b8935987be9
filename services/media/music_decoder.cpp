/*
 * The music decoder over libvorbisfile.
 *
 * The stream is opened with a read function only: no seek, tell or close,
 * so libvorbisfile reads it forward once, as it arrives.
 */
#include "services/media/music_decoder.h"

#include <algorithm>
#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

// Feeds a block of memory to libvorbisfile and hands back PCM. Open records the block and the
// library pulls the headers through ReadBytes; each Read then makes it pull more as needed, with
// m_pos marking how far it has got. The library holds the decoder's own address, so an open
// decoder must stay in place.
struct CMusicDecoder::Stream {
    OggVorbis_File file;
};

CMusicDecoder::CMusicDecoder()
    : m_stream(std::make_unique<Stream>())
{
}

CMusicDecoder::~CMusicDecoder()
{
    Clear();
}

size_t CMusicDecoder::ReadBytes(void* ptr, size_t size, size_t count, void* self)
{
    auto* d = static_cast<CMusicDecoder*>(self);
    if (size == 0)
        return 0;
    size_t left = d->m_size - d->m_pos;
    size_t n = std::min(size * count, left);
    std::memcpy(ptr, d->m_data + d->m_pos, n);
    d->m_pos += uint32_t(n);
    return n / size;
}

bool CMusicDecoder::Open(const void* data, uint32_t size)
{
    Clear();
    if (!data || size == 0)
        return false;
    m_data = static_cast<const uint8_t*>(data);
    m_size = size;
    m_pos = 0;
    ov_callbacks callbacks = { &CMusicDecoder::ReadBytes, nullptr, nullptr, nullptr };
    if (ov_open_callbacks(this, &m_stream->file, nullptr, 0, callbacks) != 0) {
        m_data = nullptr;
        m_size = 0;
        return false;
    }
    // Set before the format check, so that the Clear there releases the library's state; after a
    // failed open the library has already released it.
    m_open = true;
    vorbis_info* info = ov_info(&m_stream->file, -1);
    if (!info || info->channels != 2 || info->rate != 44100) {
        Clear();
        return false;
    }
    ended = false;
    return true;
}

int CMusicDecoder::Read(void* out, int bytes)
{
    if (!m_open || bytes <= 0)
        return 0;
    int bitstream = 0;
    // May give fewer bytes than asked, so a caller filling a buffer has to loop.
    long n = ov_read(&m_stream->file, static_cast<char*>(out), bytes, 0, 2, 1, &bitstream);
    return int(n);
}

void CMusicDecoder::Clear()
{
    if (m_open)
        ov_clear(&m_stream->file);
    m_open = false;
    m_data = nullptr;
    m_size = 0;
    m_pos = 0;
}
