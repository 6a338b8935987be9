#include "dialogs/help.h"

#include <cstdio>

#include "dialogs/links.h"
#include "gui/pictures_set.h"
#include "services/resources/texture.h"

namespace {

enum {
    ID_PREVIOUS = 1,
    ID_NEXT = 2,
    ID_CLOSE = 3,
    ID_FIRST_LINK = 101,
    ID_LAST_LINK = 120,
    ID_FIRST_HOVER = 201,
};

// Where the dialog's layouts lie on the screen.
const double kOriginX = 171.0;
const double kOriginY = 0.0;

} // namespace

CHelp::CHelp() = default;

CHelp::~CHelp() = default;

void CHelp::Show(CMessage* owner_, int page_, bool onTop_)
{
    owner = owner_;
    onTop = onTop_;
    page = page_ < 1 ? 1 : page_ > HELP_PAGES ? HELP_PAGES : page_;
    closing = false;
    back = std::make_unique<CPicturesSet>(this, onTop ? 130 : 0);
    back->Load("helps\\help_back.xml");
    back->FadeIn(-1);
    back->SetPosition(kOriginX, kOriginY);
    BuildPage(-1);
}

void CHelp::BuildPage(double ifaceFade)
{
    char file[32];
    std::snprintf(file, sizeof file, "helps\\%d.xml", page);
    auto makePage = [&](int z) {
        pageLayout = std::make_unique<CPicturesSet>(this, z);
        pageLayout->Load(file);
        pageLayout->SetPosition(kOriginX, kOriginY);
    };
    auto makeFrame = [&](int z) {
        iface = std::make_unique<CPicturesSet>(this, z);
        iface->Load("helps\\help_iface.xml");
        iface->SetPosition(kOriginX, kOriginY);
    };
    // The later of two sets lies above the other and takes the clicks: the
    // frame lies above the ordinary pages, the links page above the frame.
    if (page < HELP_LINKS_PAGE) {
        makePage(onTop ? 131 : 0);
        makeFrame(onTop ? 132 : 0);
    } else {
        makeFrame(onTop ? 131 : 0);
        makePage(onTop ? 132 : 0);
    }
    if (page == 1)
        iface->SetAlpha(ID_PREVIOUS, 0);
    if (page == HELP_LINKS_PAGE)
        iface->SetAlpha(ID_NEXT, 0);
    pageLayout->FadeIn(-1);
    iface->FadeIn(ifaceFade);
}

void CHelp::OnMessage(int code, CPicturesSet* sender)
{
    if (!sender || (sender != iface.get() && sender != pageLayout.get()))
        return;
    bool pageShown = pageLayout && pageLayout->Alpha() == 1.0;
    switch (code) {
    case ID_PREVIOUS:
        if (pageShown && page > 1) {
            --page;
            pageLayout->FadeOut(-1);
            if (page == 1)
                iface->FadeOutElement(ID_PREVIOUS, 0.2);
        }
        return;
    case ID_NEXT:
        if (pageShown && page < HELP_PAGES) {
            ++page;
            pageLayout->FadeOut(-1);
            if (page == HELP_LINKS_PAGE)
                iface->FadeOutElement(ID_NEXT, 0.2);
        }
        return;
    case ID_CLOSE:
        if (pageShown) {
            closing = true;
            iface->FadeOut(0.4);
            pageLayout->FadeOut(0.2);
            back->FadeOut(0.5);
        }
        return;
    case MSG_CLOSED:
        if (sender == iface.get()) {
            // The owner deletes this dialog while handling the report.
            if (closing && owner)
                owner->OnMessage(HELP_CLOSED, nullptr);
        } else if (!closing) {
            // The old page has faded out: the new one comes in.
            BuildPage(0);
        }
        return;
    default:
        break;
    }
    if (code >= ID_FIRST_LINK && code <= ID_LAST_LINK)
        Links_Open(code - ID_FIRST_LINK);
}

void CHelp::OnMouseMove(double x, double y)
{
    if (page < HELP_LINKS_PAGE || !pageLayout)
        return;
    double px = x - kOriginX;
    for (int i = 0; i < LINK_SLOTS; ++i) {
        if (!g_links[i][0])
            continue;
        int id = ID_FIRST_HOVER + i;
        // Only a picture element has a picture to measure; another kind
        // with the same id (a touch area) is not one.
        const CPictureElement* e = pageLayout->FindElement(id);
        CTexture* picture = e ? e->Picture() : nullptr;
        if (!picture || e->kind != PE_TEXTURE)
            continue;
        double ex = 0, ey = 0, w = 0, h = 0;
        pageLayout->GetPosition(id, &ex, &ey);
        picture->GetSize(&w, &h);
        if (px > ex && px < ex + w && y > ey && y < ey + h)
            pageLayout->FadeInElement(id, 0.2);
        else
            pageLayout->FadeOutElement(id, 0.2);
    }
}
