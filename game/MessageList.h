// CMessageList: the short list of status texts at the top left of the screen. Every text stays for the
// list's life and then goes on its own, one per update; a full list drops its oldest text first.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/core/PointerList.h"

class Nolt3D;
class CGfxResource;
struct CGUIScale;

struct CMessage {
    char* pText;        // owned, NUL-terminated
    double dBirthTime;  // the clock's value when the text was added
};

class CMessageList {
public:
    CMessageList(Nolt3D* renderer, CGfxResource* font, CGfxResource* fontTexture, int32_t capacity, float life,
                 const double* clock);
    ~CMessageList();
    CMessageList(const CMessageList&) = delete;
    CMessageList& operator=(const CMessageList&) = delete;

    // Appends a copy of the text as the newest message; null when noDuplicate is set and the newest
    // message holds the same text.
    CMessage* Add(const char* text, BYTE noDuplicate);
    // Removes the oldest message once it is at least the life old; at most one per call.
    void Update();
    // Draws the messages oldest first at (x, y + i x lineStep) in design units; nothing without a device
    // or a font.
    void Render(float x, float y, float lineStep, const CGUIScale* scale);

    int32_t GetCount() const { return m_Messages.GetCount(); }
    // The message at an index, oldest first; null outside the list.
    const CMessage* GetAt(int32_t index) const;

private:
    static void Delete(CMessage* message);
    double Now() const { return m_pClock ? *m_pClock : 0.0; }

    CPointerListT<CMessage*> m_Messages;
    int32_t m_nCapacity;
    float m_fLife;
    const double* m_pClock;
    Nolt3D* m_pRenderer;
    CGfxResource* m_pFont;
    CGfxResource* m_pFontTexture;
};
