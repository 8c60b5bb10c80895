/*
 * The part of the list that does not depend on the element type: blocks are raw memory, chained
 * and freed here, while the list template constructs and destroys the elements inside them.
 */
#include "engine/core/PointerList.h"

#include <cstdlib>

CNodeBlock* CNodeBlock::Create(CNodeBlock*& chain, int count, size_t nodeSize)
{
    CNodeBlock* block = static_cast<CNodeBlock*>(std::malloc(kHeaderSize + static_cast<size_t>(count) * nodeSize));
    if (!block)
        std::abort();  // out of memory: nothing sensible can go on
    block->pNext = chain;
    chain = block;
    return block;
}

void CNodeBlock::FreeChain(CNodeBlock* block)
{
    while (block) {
        // The link lies inside the block, so it is read before the free.
        CNodeBlock* next = block->pNext;
        std::free(block);
        block = next;
    }
}

CPtrListHolder::~CPtrListHolder()
{
    m_pList->RemoveAll();
    delete m_pList;
    m_pList = nullptr;
}
