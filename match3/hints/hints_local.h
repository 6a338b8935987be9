#ifndef MATCH3_HINTS_HINTS_LOCAL_H
#define MATCH3_HINTS_HINTS_LOCAL_H
/*
 * Helpers shared by the hint files.
 */
class CPicturesSet;
class CTexture;

// The picture of a layout element (a Texture), replaced by a copy the
// layout owns: holes cut into it must not reach the cache's picture, which
// every other layout with that name shares. Null when the element is no
// picture or the copy cannot be made.
CTexture* M3_OwnLayoutPicture(CPicturesSet& layout, int id);

#endif
