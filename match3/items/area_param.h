#ifndef MATCH3_ITEMS_AREA_PARAM_H
#define MATCH3_ITEMS_AREA_PARAM_H
/*
 * Areas of cells in the text parameters of the level file (the toggle
 * buttons' cell lists and the trunks' contents): "x=" and a column or a
 * range of columns ("3" or "2-5"), then "y=" and a row or a range of rows.
 * Numbers come from the file and are not trusted: they are read with
 * 64-bit arithmetic and held far from overflow; the callers check them
 * against the board.
 */
#include <string>

struct CM3Area {
    long long x0 = 0, x1 = 0, y0 = 0, y1 = 0; // inclusive, x0 <= x1, y0 <= y1

    // Both ranges lie on the board (columns 0 to 20, rows 0 to 10).
    bool OnBoard() const;
};

// Reads the next area of text between pos and end: the first "x=" from
// pos, its number or range, then the first "y=" after it and its number or
// range. pos moves past what was read. False (pos unchanged) when either
// part or its number is missing.
bool M3_ReadArea(const std::string& text, size_t end, size_t& pos, CM3Area& area);

#endif
