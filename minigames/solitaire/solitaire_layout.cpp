/*
 * The solitaire's card values, its play rule and the layout file.
 *
 * "graph\Cards\Layout.xml" holds top-level "layout" elements, one per level
 * ("level" 1..50, "seed" 0 for a random deal); anything else at the top is
 * skipped. Inside a layout:
 *   <deck> <card val="H7" finish="1"/> ... </deck>   the stock, drawing order
 *   <card num="3" x="120" y="40" angle="-10" hidden="1" val="SA">
 *       <blocked_with num="7"/> ...                  the cards lying on it
 *   </card>
 * The numbers are read with the checked readers: a position outside
 * -10000..10000 or a turn beyond ten rounds is held at the limit, so the
 * centring sums of the deal cannot overflow; a layout whose level is not
 * 1..50 is skipped.
 */
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "minigames/solitaire/solitaire.h"
#include "minigames/solitaire/solitaire_local.h"
#include "services/resources/resource_cache.h"
#include "services/resources/xml_helper.h"

namespace {

const int kCoordinateLimit = 10000;

int ClampedInt(const TiXmlElement* e, const char* name, int limit)
{
    return XmlIntOr(e, name, 0, -limit, limit, XML_CLAMP);
}

// A card element's value: true with hasValue clear when it has no "val",
// true with the value when it parses, false when it is there but bad.
bool ReadValue(const TiXmlElement* e, CSolitaireCard* card)
{
    const char* val = e->Attribute("val");
    if (!val)
        return true;
    if (!CSolitaire::ParseCardValue(val, &card->value))
        return false;
    card->hasValue = true;
    return true;
}

void ReadDeck(const TiXmlElement* deck, int level, CSolitaireLayout* layout)
{
    for (const TiXmlElement* c = deck->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (std::strcmp(c->Value(), "card") != 0)
            continue;
        CSolitaireCard card;
        if (!c->Attribute("val"))
            continue;
        if (!ReadValue(c, &card)) {
            g_engine->System_Log("Solitaire level %d: deck card \"%s\" skipped: not a card", level, c->Attribute("val"));
            continue;
        }
        if (layout->deck.size() >= size_t(SOLITAIRE_DECK)) {
            g_engine->System_Log("Solitaire level %d: deck card \"%s\" skipped: more than 52", level, c->Attribute("val"));
            continue;
        }
        card.finish = XmlIntOr(c, "finish", 0);
        layout->deck.push_back(card);
    }
}

void ReadTableCard(const TiXmlElement* c, int level, CSolitaireLayout* layout)
{
    CSolitaireCard card;
    if (!ReadValue(c, &card)) {
        g_engine->System_Log("Solitaire level %d: table card \"%s\" skipped: not a card", level, c->Attribute("val"));
        return;
    }
    if (layout->table.size() >= size_t(SOLITAIRE_MAX_TABLE_CARDS)) {
        g_engine->System_Log("Solitaire level %d: table card skipped: more than 51", level);
        return;
    }
    card.num = XmlIntOr(c, "num", 0);
    card.x = ClampedInt(c, "x", kCoordinateLimit);
    card.y = ClampedInt(c, "y", kCoordinateLimit);
    card.hidden = XmlIntOr(c, "hidden", 0);
    card.angle = ClampedInt(c, "angle", 3600);
    for (const TiXmlElement* b = c->FirstChildElement(); b; b = b->NextSiblingElement()) {
        int num = 0;
        if (std::strcmp(b->Value(), "blocked_with") == 0 && XmlReadInt(b, "num", &num))
            card.blockedWith.push_back(num);
    }
    layout->table.push_back(std::move(card));
}

} // namespace

bool CSolitaire::ParseCardValue(const char* text, CardValue* out)
{
    if (!text || !out)
        return false;
    static const char kSuits[] = "CDHS";
    const char* s = std::strchr(kSuits, std::toupper(static_cast<unsigned char>(text[0])));
    if (!text[0] || !s)
        return false;
    const char* r = text + 1;
    int rank = -1;
    if (r[0] && !r[1]) {
        switch (std::toupper(static_cast<unsigned char>(r[0]))) {
        case 'A': rank = 12; break;
        case 'J': rank = 9; break;
        case 'Q': rank = 10; break;
        case 'K': rank = 11; break;
        default:
            if (r[0] >= '2' && r[0] <= '9')
                rank = r[0] - '2';
            break;
        }
    } else if (std::strcmp(r, "10") == 0) {
        rank = 8;
    }
    if (rank < 0)
        return false;
    out->suit = int(s - kSuits);
    out->rank = rank;
    return true;
}

bool CSolitaire::RanksAreNeighbours(int a, int b)
{
    return std::abs(a - b) == 1 || (a == 0 && b == 12) || (a == 12 && b == 0);
}

bool CSolitaire::CardFits(int rank, int openRank)
{
    return openRank == CARD_RANK_JOKER || RanksAreNeighbours(rank, openRank);
}

void CSolitaire::ReadLayouts(const char* text, size_t size, CSolitaireLayout* layouts)
{
    for (int i = 0; i < SOLITAIRE_LEVELS; ++i)
        layouts[i] = CSolitaireLayout();
    TiXmlDocument doc;
    if (!text || !XmlParse(doc, text, size, kLayoutFile))
        g_engine->System_Log("Solitaire layouts do not parse; the levels before the fault are kept");
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), "layout") != 0)
            continue;
        int level = 0;
        if (!XmlRequireInt(e, "level", &level, 1, SOLITAIRE_LEVELS))
            continue; // the reader logged it
        // A second layout of the same level replaces the first.
        CSolitaireLayout& layout = layouts[level - 1];
        layout = CSolitaireLayout();
        layout.defined = true;
        layout.seed = XmlIntOr(e, "seed", 0, INT_MIN, INT_MAX, XML_CLAMP);
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (std::strcmp(c->Value(), "deck") == 0)
                ReadDeck(c, level, &layout);
            else if (std::strcmp(c->Value(), "card") == 0)
                ReadTableCard(c, level, &layout);
        }
    }
}

void CSolitaire::LoadLayouts()
{
    char* text = CResourceCache::LoadTextFile(kLayoutFile);
    ReadLayouts(text, text ? std::strlen(text) : 0, layouts);
    std::free(text);
}
