#ifndef GUI_PICTURES_SET_LOCAL_H
#define GUI_PICTURES_SET_LOCAL_H
/*
 * What the picture-set files share among themselves.
 */
#include <cstddef>

#include "gui/pictures_set.h"

class CTexture;

namespace pictures_set_local {

// The virtual screen.
constexpr double kScreenW = 1366.0;
constexpr double kScreenH = 768.0;
// A text-box coordinate below this counts as not given.
constexpr double kNotGiven = -10000.0;
// The value the layout gives a text-box coordinate it does not set.
constexpr double kUnset = -20000.0;

// Gives a picture back to the cache, unless it is null or a texture-pack region.
void ReleasePicture(CTexture* picture);

// Copies at most capacity - 1 of the length bytes of text and a 0 into
// buffer; nothing for a null buffer or capacity 0; null text gives "".
void CopyBounded(char* buffer, size_t capacity, const char* text, size_t length);
// Gives the element a text buffer of its own of capacity bytes holding a
// copy of text (cut to fit), and points its text at it.
void GiveOwnText(CPictureElement& e, const char* text, size_t length, size_t capacity);

// The click sound of Buttons, Touch areas and Checkboxes ("mouse_click.ogg"
// from the sound manager), null without one; playing it at default gain
// (pictures_set_sound.cpp). Null-safe.
CSoundSample* ClickSample();
void PlayClick(CSoundSample* sample);

// The video clip of an element (pictures_set_video.cpp). Each is null-safe.
CVideoClip* StartVideo(CTexture* picture, const char* file, int duration);
void UpdateVideo(CVideoClip* clip);
// Stops and deletes.
void DeleteVideo(CVideoClip* clip);

} // namespace pictures_set_local

#endif
