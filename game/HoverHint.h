// CHoverHint: the short description shown in a dark box below the cursor once the mouse has rested over
// the same object for more than a second. Update runs once per frame with the hovered key; Draw lays the
// text out (line by line, kept inside the 1024 x 768 GUI area) and draws it.
#pragma once

#include <d3d8.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CBitmapFont;
class CCamera;
class CStringTable;
class Nolt3D;
struct CGUIScale;

class CHoverHint {
public:
    static constexpr size_t kMaxKey = 127;
    static constexpr size_t kMaxText = 1023;
    static constexpr size_t kMaxLines = 10;
    static constexpr size_t kMaxLineLength = 255;
    static constexpr double kRestTime = 1.0;

    // Where the hint goes on the screen, in pixels.
    struct Layout {
        std::vector<std::string> lines;
        float x = 0, y = 0;  // top-left corner of the text block
        float width = 0, height = 0;
    };

    explicit CHoverHint(CStringTable* table);
    virtual ~CHoverHint() = default;
    CHoverHint(const CHoverHint&) = delete;
    CHoverHint& operator=(const CHoverHint&) = delete;

    // True when a text is due: the key (cut to 127 characters) has been the same for more than 1.0 s of
    // game time with no mouse button down (force).
    bool Update(const char* key, int32_t cursorX, int32_t cursorY, BYTE force, const double* now);
    void Draw(int32_t cursorX, int32_t cursorY, const char* extra, const CGUIScale& scale, Nolt3D* renderer,
              CCamera* camera, CBitmapFont* font, IDirect3DTexture8* texture, uint32_t textureWidth,
              uint32_t textureHeight, float scaleX, float scaleY);

    // The lines of the text and the extra text, cut to the hint's limits; empty lines are dropped.
    static std::vector<std::string> SplitLines(const char* text, const char* extra);
    // Places lines of the given pixel widths at the anchor: below it, flipped left or up at the edges.
    static Layout Place(std::vector<std::string> lines, const std::vector<float>& widths, int32_t anchorX,
                        int32_t anchorY, const CGUIScale& scale);

    const char* GetText() const { return m_pText; }
    const std::string& GetKey() const { return m_Key; }
    bool IsAnchorPending() const { return m_bAnchorPending != 0; }
    int32_t GetAnchorX() const { return m_nAnchorX; }
    int32_t GetAnchorY() const { return m_nAnchorY; }

private:
    double m_dHoverStart;
    std::string m_Key;
    const char* m_pText;
    CStringTable* m_pStringTable;
    BYTE m_bAnchorPending;
    int32_t m_nAnchorX;
    int32_t m_nAnchorY;
};
