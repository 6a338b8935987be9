#ifndef DIALOGS_LINKS_H
#define DIALOGS_LINKS_H
/*
 * The web links of the help's last page: "links.txt" in the program folder,
 * read from the disk (never from the pack) once per run by the main menu.
 *
 * Line i of the file fills slot i (up to 20 lines; more are ignored). The
 * line break (LF, and a CR before it) is not part of the link; a line
 * "NULL" leaves its slot empty, and so does a line that does not fit a slot
 * (511 characters): it is not spread over the next slot. A missing file
 * leaves every slot empty. Main thread only.
 */
#include <cstddef>

enum {
    LINK_SLOTS = 20,
    LINK_SLOT_SIZE = 512, // bytes of a slot, with its terminating 0
};

// The slots; an empty slot is "".
extern char g_links[LINK_SLOTS][LINK_SLOT_SIZE];
// The lines of the file read that were not "NULL".
extern int g_linkCount;

// Reads "links.txt" from the program folder into the slots (all emptied
// first). Without a platform the slots stay empty.
void Links_Read();
// Fills the slots from the file's bytes, as Links_Read does.
void Links_Parse(const char* data, size_t size);
// True for an address that may be handed to the desktop: "http://" or
// "https://" (in any case) followed by at least one character, and no
// space, control character or byte above 126 anywhere.
bool Links_IsOpenable(const char* link);
// Opens the link of the slot with the desktop's web browser when the slot
// holds an openable address; false otherwise (also for a slot out of range).
bool Links_Open(int slot);

#endif
