#ifndef GUI_CURSOR_H
#define GUI_CURSOR_H
/*
 * The game's own mouse pointer and the margins of the display that the
 * virtual 1366 by 768 screen leaves uncovered in widescreen fitting: drawn
 * after everything else in every frame. Main thread only.
 */

class CTexture;

class CCursor {
public:
    // Loads the pointer and the two side patterns; true when all three
    // loaded. Hides the system cursor when the setting is on and the
    // pointer picture exists.
    bool Init();
    // The drawing size and hot spot from the screen scale.
    void UpdateScale();
    // Shows or hides the system cursor from the CustomCursor setting.
    void UpdateSystemCursor();
    // Reads the mouse (every frame).
    void Update();
    // Draws the pointer, then the margins (every frame, after the render list).
    void Render();

    bool over = false;
    double x = 0, y = 0;        // virtual units
    int baseW = 42, baseH = 55;
    int baseHotX = 8, baseHotY = 0;
    int drawW = 42, drawH = 55;
    int hotX = 8, hotY = 0;
    CTexture* cursor = nullptr;
    CTexture* pattern1 = nullptr;
    CTexture* pattern2 = nullptr;
    int border = 0;             // the last positive widescreen border
};

extern CCursor* g_cursor;

#endif
