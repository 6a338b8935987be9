#ifndef MINIGAMES_HOG_FTD_HOG_FTD_LOCAL_H
#define MINIGAMES_HOG_FTD_HOG_FTD_LOCAL_H
/*
 * What the two picture games' level readers share.
 */
#include <cstddef>

#include <tinyxml.h>

namespace hog_ftd_local {

// A position attribute of a level file in virtual pixels: 0 when absent,
// not a whole number or beyond XML_COORD_LIMIT, so that a picture's far
// edge and the second half's offset stay far from the limits of int.
int ReadPosition(const TiXmlElement* e, const char* name);

// "folder\<level>\<name>" into buffer; false when the name is missing or
// the result does not fit.
bool LevelPictureName(char* buffer, size_t size, const char* folder, int level, const char* name);

// The top-level "layout" element of the level (the first with that
// "level"), null when there is none. Other top-level elements are skipped.
const TiXmlElement* FindLevelLayout(const TiXmlDocument& doc, int level);

} // namespace hog_ftd_local

#endif
