// The D3DX8 matrix stack: a vector of matrices whose last entry is the top.
#include "d3dx8math.h"
#include "win32/RefCounted.h"

#include <new>
#include <vector>

namespace {

// Keeps a stack of matrices whose last entry is the one that loads, multiplies and translations
// change in place. Push duplicates that entry so later changes can be undone by Pop, which refuses
// to remove the final entry, so there is a top to work on at any time. Translations build a
// temporary matrix and go through the two multiply methods.
class MatrixStack : public win32::RefCounted<ID3DXMatrixStack> {
public:
    MatrixStack() : m_Stack(1) { D3DXMatrixIdentity(&m_Stack.back()); }

    HRESULT Push() override
    {
        D3DXMATRIX top = m_Stack.back();
        m_Stack.push_back(top);
        return S_OK;
    }
    HRESULT Pop() override
    {
        if (m_Stack.size() <= 1) {
            return E_FAIL;
        }
        m_Stack.pop_back();
        return S_OK;
    }
    HRESULT LoadIdentity() override
    {
        D3DXMatrixIdentity(&m_Stack.back());
        return S_OK;
    }
    HRESULT LoadMatrix(const D3DXMATRIX* m) override
    {
        m_Stack.back() = *m;
        return S_OK;
    }
    HRESULT MultMatrix(const D3DXMATRIX* m) override
    {
        // The new matrix goes on the right, so with row vectors it applies after the current top;
        // MultMatrixLocal puts it on the left, so it applies first.
        D3DXMatrixMultiply(&m_Stack.back(), &m_Stack.back(), m);
        return S_OK;
    }
    HRESULT MultMatrixLocal(const D3DXMATRIX* m) override
    {
        D3DXMatrixMultiply(&m_Stack.back(), m, &m_Stack.back());
        return S_OK;
    }
    HRESULT Translate(float x, float y, float z) override
    {
        D3DXMATRIX t;
        return MultMatrix(D3DXMatrixTranslation(&t, x, y, z));
    }
    HRESULT TranslateLocal(float x, float y, float z) override
    {
        D3DXMATRIX t;
        return MultMatrixLocal(D3DXMatrixTranslation(&t, x, y, z));
    }
    // The pointer leads into the vector, so a Push that reallocates leaves it dangling.
    D3DXMATRIX* GetTop() override { return &m_Stack.back(); }

private:
    std::vector<D3DXMATRIX> m_Stack;
};

}  // namespace

HRESULT D3DXCreateMatrixStack(DWORD flags, LPD3DXMATRIXSTACK* stack)
{
    if (stack == nullptr || flags != 0) {
        return E_INVALIDARG;
    }
    *stack = new (std::nothrow) MatrixStack();
    return *stack != nullptr ? S_OK : E_OUTOFMEMORY;
}
