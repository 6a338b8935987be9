#ifndef DIALOGS_HELP_H
#define DIALOGS_HELP_H
/*
 * The help dialog: eleven pages ("helps\1.xml" .. "helps\11.xml") on a
 * common background ("helps\help_back.xml") with the page-turning frame
 * ("helps\help_iface.xml": 1 previous, 2 next, 3 close), all placed at
 * (171, 0). The last page lists the web links of "links.txt" (link ids
 * 101..120 open the slots, pictures 201..220 light up under the pointer)
 * and lies above the frame, so it carries its own previous (1) and close
 * (3) buttons.
 *
 * Turning a page fades the old page out, then builds the new one; the
 * buttons act only while the page is fully shown. When the dialog has
 * closed it sends HELP_CLOSED to its owner with a null sender, and the
 * owner deletes it. Main thread only.
 */
#include <memory>

#include "gui/message.h"

class CPicturesSet;

enum {
    HELP_CLOSED = 1031,
    HELP_PAGES = 11,
    HELP_LINKS_PAGE = 11,
};

class CHelp : public CMessage {
public:
    CHelp();
    // Deletes its three layouts.
    ~CHelp() override;

    // page 1..11 (others are held to that range); onTop puts the dialog
    // above the screens (z 130..132) instead of the layouts' default z.
    void Show(CMessage* owner, int page, bool onTop);
    void OnMessage(int code, CPicturesSet* sender) override;
    // Pointer movement, window-relative: lights the link under the pointer
    // on the links page.
    void OnMouseMove(double x, double y);

    std::unique_ptr<CPicturesSet> back;
    std::unique_ptr<CPicturesSet> iface;
    std::unique_ptr<CPicturesSet> pageLayout;
    bool onTop = false;
    int page = 1;
    bool closing = false;
    CMessage* owner = nullptr;

private:
    // Makes the page and the frame for the current page; the frame fades in
    // over ifaceFade seconds (negative: its own time).
    void BuildPage(double ifaceFade);
};

#endif
