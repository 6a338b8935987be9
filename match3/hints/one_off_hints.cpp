/*
 * The fixed hints the board code opens when it meets their situation: the
 * permanent bomb of the first level, the toggle button of level file 17, a
 * swap refused by a wall, the dice bonus (a bubble placed beside the piece
 * with a window cut round it). None opens while hints are off or while a
 * hint, a level dialog or the help is open.
 */
#include "dialogs/hint.h"
#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/hints/hints_local.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"

namespace {

// Profile hint flags.
constexpr int kDiceHintStatus = 2;
constexpr int kWallHintStatus = 8;

bool HintsOff()
{
    return !g_profiles || g_profiles->AreHintsOff();
}

bool Refused(const CM3& b)
{
    return HintsOff() || b.hint || b.help || b.menuDialog || b.completeDialog || b.failedDialog || b.skipOffer ||
           b.options;
}

} // namespace

void CM3::OpenBoardHint(const char* file)
{
    hint.reset();
    hint = std::make_unique<CHint>();
    hint->Show(this, file, 0);
}

void CM3::ShowPermanentBombHint()
{
    if (Refused(*this))
        return;
    OpenBoardHint("Hints\\permanent_bomb.xml");
}

void CM3::ShowToggleButtonHint()
{
    if (Refused(*this))
        return;
    OpenBoardHint("Hints\\xml17.xml");
}

void CM3::ShowThroughWallHint()
{
    if (Refused(*this))
        return;
    OpenBoardHint("Hints\\through_the_wall.xml");
    ++wallHintCount;
    g_profiles->SetHintStatus(kWallHintStatus);
}

void CM3::ShowDiceHintOnce(double x, double y, int kind)
{
    if (kind != 5 || HintsOff() || hint || g_profiles->GetHintStatus(kDiceHintStatus))
        return;
    g_profiles->SetHintStatus(kDiceHintStatus);
    ShowPositionedHint(x, y, 11, true);
}

bool CM3::ShowPositionedHint(double x, double y, int element, bool withFrame)
{
    if (HintsOff())
        return false;
    OpenBoardHint("Hints\\positioning.xml");
    CPicturesSet* layout = hint->layout.get();
    if (!layout)
        return true;
    layout->SetAlpha(element, 1.0);
    double bx, by;
    int pointer;
    if (x < 683 && y < 380) {
        bx = x - 20, by = y + 60, pointer = 5;
    } else if (x < 683) {
        bx = x - 20, by = y - 180, pointer = 3;
    } else if (y < 380) {
        bx = x - 350, by = y + 60, pointer = 6;
    } else {
        bx = x - 350, by = y - 180, pointer = 4;
    }
    layout->SetElementPosition(2, bx, by, -1, -1);
    layout->SetAlpha(pointer, 1.0);
    if (withFrame) {
        if (CTexture* dim = M3_OwnLayoutPicture(*layout, 1)) {
            double ex = 0, ey = 0;
            layout->GetPosition(1, &ex, &ey);
            int left = XmlToInt(x - 9 - ex), top = XmlToInt(y - 9 - ey);
            dim->ClearRect(left, top, left + 19 + CellW, top + 19 + CellH);
        }
    } else {
        layout->SetAlpha(1, 0.0);
    }
    return true;
}

void CM3::HideMouseOverHint()
{
    if (hint && hint->mode == 1)
        hint->Hide();
}

CTexture* M3_OwnLayoutPicture(CPicturesSet& layout, int id)
{
    CPictureElement* e = layout.FindElement(id);
    if (!e || e->kind != PE_TEXTURE || !e->Picture() || !g_resourceCache)
        return nullptr;
    CTexture* old = e->Picture();
    CTexture* copy = g_resourceCache->CopyTexture(old);
    if (!copy)
        return nullptr;
    // Only the first element of that id: each element owns its own.
    if (e->ownsObject && !old->region)
        g_resourceCache->ReleaseTexture(old);
    e->object = copy;
    e->ownsObject = true;
    return copy;
}

