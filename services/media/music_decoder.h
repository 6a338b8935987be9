#ifndef SERVICES_MEDIA_MUSIC_DECODER_H
#define SERVICES_MEDIA_MUSIC_DECODER_H
/*
 * One music track being decoded: an Ogg Vorbis stream read from memory,
 * forward only, as 16-bit little-endian stereo at 44,100 Hz.
 */
#include <cstdint>
#include <memory>

class CMusicDecoder {
public:
    CMusicDecoder();
    ~CMusicDecoder();
    CMusicDecoder(const CMusicDecoder&) = delete;
    CMusicDecoder& operator=(const CMusicDecoder&) = delete;

    // Opens a stream over size bytes at data, which are borrowed and must
    // outlive the decoder (or the next Clear). False, and the decoder
    // cleared, when the bytes are not Ogg Vorbis or not 44,100 Hz stereo:
    // the music stream plays nothing else, and a file of another format
    // would play garbled.
    bool Open(const void* data, uint32_t size);
    // Decodes up to bytes bytes into out: the bytes written, 0 at the end
    // of the stream, negative on a decoding error. 0 when not open.
    int Read(void* out, int bytes);
    // Closes the stream; the decoder can be opened again.
    void Clear();

    bool IsOpen() const { return m_open; }
    // Set by the music thread when a read gave nothing more.
    bool ended = false;

private:
    struct Stream;
    static size_t ReadBytes(void* ptr, size_t size, size_t count, void* self);

    std::unique_ptr<Stream> m_stream;
    bool m_open = false;
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_pos = 0;
};

#endif
