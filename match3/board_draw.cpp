/*
 * Drawing the level: the numbered layers over the dimmed screen, the cell
 * layers and the chain overlay. The layers are still to be drawn; the
 * items already draw themselves when a layer asks them.
 */
#include "match3/board_local.h"

void CM3::Render() {}

void CM3Cell::RenderLayer(int) {}

void CM3Cell::RenderChain(CM3Item*) {}
