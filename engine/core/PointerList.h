// Classes: CPointerListT (CPointerList), CPointerListNode, CPointerListIteratorT, CNodeBlock, CPointersAs,
// CPtrListHolder.
// The engine's doubly linked list. Nodes are carved from blocks of a per-list size and recycled through a
// free-node list (last freed, first reused); every block of a list is released whenever it becomes empty.
// The list never owns what its elements point to: owners delete the pointed-to objects before clearing it.
//
// CPointerList holds untyped pointers, as nearly every collection of the system does. CPointerListT<T>
// holds any element type by value (records with strings and the like are constructed and destroyed
// properly); CPointerListT<MO*> and similar give typed pointer lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// A list position: a node of some list, or null for "none".
typedef struct CPointerListPosition* POSITION;

// One heap block: a link to the next older block followed by the nodes.
struct CNodeBlock {
    CNodeBlock* pNext;

    // The offset of the first node behind the link word, aligned for any node type.
    static constexpr size_t kHeaderSize = alignof(std::max_align_t);

    // Allocates a block of count nodes of the given size and links it in front of the chain.
    static CNodeBlock* Create(CNodeBlock*& chain, int count, size_t nodeSize);
    // Frees the block and every block linked behind it.
    static void FreeChain(CNodeBlock* block);

    void* Data() { return reinterpret_cast<char*>(this) + kHeaderSize; }
};

template <typename T>
struct CPointerListNode {
    CPointerListNode* pNext;
    CPointerListNode* pPrev;
    T element;
};

template <typename T>
class CPointerListT;

template <typename T>
class CPointerListIteratorT {
public:
    CPointerListIteratorT(CPointerListT<T>* list, POSITION node) : m_pList(list), m_pNode(node) {}
    bool IsValid() const { return m_pNode != nullptr; }
    CPointerListIteratorT& Next()
    {
        m_pList->GetNext(m_pNode);
        return *this;
    }
    T& GetValue() const { return m_pList->GetAt(m_pNode); }

private:
    CPointerListT<T>* m_pList;
    POSITION m_pNode;
};

template <typename T>
class CPointerListT {
public:
    typedef CPointerListNode<T> Node;

    // A forward walk from the head for range-for. Like a GetNext loop, it reads the next node before the
    // loop body runs, so the body may remove the element it stands on, but no other element.
    class Iterator {
    public:
        explicit Iterator(Node* node) : m_pNode(node), m_pNext(node ? node->pNext : nullptr) {}
        T& operator*() const { return m_pNode->element; }
        Iterator& operator++()
        {
            m_pNode = m_pNext;
            m_pNext = m_pNode ? m_pNode->pNext : nullptr;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_pNode != other.m_pNode; }

    private:
        Node* m_pNode;
        Node* m_pNext;
    };
    Iterator begin() const { return Iterator(m_pHead); }
    Iterator end() const { return Iterator(nullptr); }

    explicit CPointerListT(int blockSize) : m_nBlockSize(blockSize > 0 ? blockSize : 1) {}
    ~CPointerListT() { RemoveAll(); }
    CPointerListT(const CPointerListT&) = delete;
    CPointerListT& operator=(const CPointerListT&) = delete;

    POSITION GetHeadPosition() const { return Pos(m_pHead); }
    POSITION GetTailPosition() const { return Pos(m_pTail); }
    int32_t GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // The element at the position; the position moves to the next (previous) node, null past the end.
    T& GetNext(POSITION& position) const
    {
        Node* node = NodeOf(position);
        position = Pos(node->pNext);
        return node->element;
    }
    T& GetPrev(POSITION& position) const
    {
        Node* node = NodeOf(position);
        position = Pos(node->pPrev);
        return node->element;
    }
    T& GetAt(POSITION position) const { return NodeOf(position)->element; }

    POSITION AddHead(const T& element) { return Pos(NewNode(m_pHead, true, element)); }
    POSITION AddTail(const T& element) { return Pos(NewNode(m_pTail, false, element)); }
    // With a null position: AddHead (InsertBefore) or AddTail (InsertAfter).
    POSITION InsertBefore(POSITION position, const T& element)
    {
        return Pos(NewNode(position ? NodeOf(position) : m_pHead, true, element));
    }
    POSITION InsertAfter(POSITION position, const T& element)
    {
        return Pos(NewNode(position ? NodeOf(position) : m_pTail, false, element));
    }

    // Unlinks the node (of this list) and returns its element; an element that is a pointer is not deleted.
    T RemoveAt(POSITION position);
    T RemoveTail() { return RemoveAt(Pos(m_pTail)); }

    // The first node after startAfter (from the head when null) whose element equals the value.
    POSITION Find(const T& value, POSITION startAfter = nullptr) const
    {
        for (Node* node = startAfter ? NodeOf(startAfter)->pNext : m_pHead; node; node = node->pNext)
            if (node->element == value)
                return Pos(node);
        return nullptr;
    }
    // The node at the index from the head; null when the index is negative or not below the count.
    POSITION FindIndex(int32_t index) const
    {
        if (index < 0 || index >= m_nCount)
            return nullptr;
        Node* node = m_pHead;
        while (index-- > 0)
            node = node->pNext;
        return Pos(node);
    }

    // The element at the index from the head; the fallback when the index is outside the list.
    T ValueAt(int32_t index, const T& fallback = T()) const
    {
        const POSITION position = FindIndex(index);
        return position ? GetAt(position) : fallback;
    }
    // Removes the first node holding the value; false when there is none.
    bool RemoveFirst(const T& value)
    {
        const POSITION position = Find(value);
        if (!position)
            return false;
        RemoveAt(position);
        return true;
    }
    // Removes every node holding the value; returns how many there were.
    int32_t RemoveValue(const T& value)
    {
        int32_t removed = 0;
        for (POSITION position = Find(value); position; position = Find(value)) {
            RemoveAt(position);
            ++removed;
        }
        return removed;
    }

    // Empties the list and frees every node block.
    void RemoveAll();

    CPointerListIteratorT<T> Begin() { return CPointerListIteratorT<T>(this, Pos(m_pHead)); }

    int GetBlockSize() const { return m_nBlockSize; }
    // The number of node blocks the list holds now.
    int GetBlockCount() const
    {
        int count = 0;
        for (CNodeBlock* block = m_pBlocks; block; block = block->pNext)
            ++count;
        return count;
    }

private:
    static POSITION Pos(Node* node) { return reinterpret_cast<POSITION>(node); }
    static Node* NodeOf(POSITION position) { return reinterpret_cast<Node*>(position); }

    Node* NewNode(Node* neighbour, bool before, const T& element);

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    int32_t m_nCount = 0;
    Node* m_pFree = nullptr;
    CNodeBlock* m_pBlocks = nullptr;
    const int m_nBlockSize;
};

// Takes a node from the free list (a new block's nodes are handed out in address order) and links it
// before or after the neighbour; a null neighbour means the list is empty.
template <typename T>
typename CPointerListT<T>::Node* CPointerListT<T>::NewNode(Node* neighbour, bool before, const T& element)
{
    if (!m_pFree) {
        Node* nodes = static_cast<Node*>(CNodeBlock::Create(m_pBlocks, m_nBlockSize, sizeof(Node))->Data());
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            nodes[i].pNext = m_pFree;
            m_pFree = &nodes[i];
        }
    }
    Node* node = m_pFree;
    m_pFree = node->pNext;
    new (&node->element) T(element);
    if (before) {
        node->pNext = neighbour;
        node->pPrev = neighbour ? neighbour->pPrev : nullptr;
    } else {
        node->pPrev = neighbour;
        node->pNext = neighbour ? neighbour->pNext : nullptr;
    }
    if (node->pPrev)
        node->pPrev->pNext = node;
    else
        m_pHead = node;
    if (node->pNext)
        node->pNext->pPrev = node;
    else
        m_pTail = node;
    ++m_nCount;
    return node;
}

template <typename T>
T CPointerListT<T>::RemoveAt(POSITION position)
{
    Node* node = NodeOf(position);
    if (node->pPrev)
        node->pPrev->pNext = node->pNext;
    else
        m_pHead = node->pNext;
    if (node->pNext)
        node->pNext->pPrev = node->pPrev;
    else
        m_pTail = node->pPrev;
    T element(std::move(node->element));
    node->element.~T();
    node->pNext = m_pFree;
    m_pFree = node;
    if (--m_nCount == 0)
        RemoveAll();
    return element;
}

template <typename T>
void CPointerListT<T>::RemoveAll()
{
    for (Node* node = m_pHead; node; node = node->pNext)
        node->element.~T();
    m_pHead = m_pTail = m_pFree = nullptr;
    m_nCount = 0;
    CNodeBlock::FreeChain(m_pBlocks);
    m_pBlocks = nullptr;
}

typedef CPointerListT<void*> CPointerList;
typedef CPointerListIteratorT<void*> CPointerListIterator;

// An untyped list walked with each element as a T*: for (Item* item : PointersAs<Item>(list)).
template <class T>
class CPointersAs {
public:
    explicit CPointersAs(const CPointerList& list) : m_List(list) {}
    class Iterator {
    public:
        explicit Iterator(CPointerList::Iterator at) : m_At(at) {}
        T* operator*() const { return static_cast<T*>(*m_At); }
        Iterator& operator++()
        {
            ++m_At;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_At != other.m_At; }

    private:
        CPointerList::Iterator m_At;
    };
    Iterator begin() const { return Iterator(m_List.begin()); }
    Iterator end() const { return Iterator(m_List.end()); }

private:
    const CPointerList& m_List;
};

template <class T>
CPointersAs<T> PointersAs(const CPointerList& list)
{
    return CPointersAs<T>(list);
}

// The owner of one list created on the heap.
class CPtrListHolder {
public:
    explicit CPtrListHolder(int blockSize) : m_pList(new CPointerList(blockSize)) {}
    ~CPtrListHolder();
    CPtrListHolder(const CPtrListHolder&) = delete;
    CPtrListHolder& operator=(const CPtrListHolder&) = delete;

    CPointerList* GetList() const { return m_pList; }
    CPointerList* operator->() const { return m_pList; }

private:
    CPointerList* m_pList;
};
