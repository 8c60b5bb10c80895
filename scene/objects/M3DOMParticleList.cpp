/*
 * Owns the scene's particle emitters through heap-allocated entries kept in a pointer list. An
 * entry returned by Add stays valid until Remove, RemoveAll or the destructor frees it together
 * with its emitter. Tag slots refer to entries as untyped pointers, which InSlot casts back
 * without a check.
 */
#include "scene/objects/M3DOMParticleList.h"

#include "engine/render/ParticleEmitter.h"

CParticleSystem* M3DOMParticleEntry::System() const
{
    return box ? static_cast<CParticleSystem*>(box) : static_cast<CParticleSystem*>(cone);
}

CParticleSystem* M3DOMParticleEntry::InSlot(void* slot)
{
    return slot ? static_cast<M3DOMParticleEntry*>(slot)->System() : nullptr;
}

M3DOMParticleList::M3DOMParticleList() : m_Entries(20) {}

M3DOMParticleList::~M3DOMParticleList() { RemoveAll(); }

M3DOMParticleEntry* M3DOMParticleList::Add(int type, CGfxResource* texture, BYTE flag)
{
    // The braces null both emitter pointers, so a type that is neither box nor cone gives an entry
    // without an emitter, which Update skips.
    auto* entry = new M3DOMParticleEntry{};
    entry->texture = texture;
    entry->flag = flag;
    if (type == kTypeBox)
        entry->box = new CParticleEmitterBox();
    if (type == kTypeCone)
        entry->cone = new CParticleEmitterCone();
    m_Entries.AddTail(entry);
    return entry;
}

void M3DOMParticleList::DeleteEntry(M3DOMParticleEntry* entry)
{
    // Deleting the null emitter does nothing. The texture is not deleted with the entry.
    delete entry->box;
    delete entry->cone;
    delete entry;
}

void M3DOMParticleList::Remove(M3DOMParticleEntry* entry)
{
    auto pos = m_Entries.Find(entry, nullptr);
    if (!pos)
        return;
    m_Entries.RemoveAt(pos);
    DeleteEntry(entry);
}

void M3DOMParticleList::RemoveAll()
{
    for (M3DOMParticleEntry* entry : m_Entries)
        DeleteEntry(entry);
    m_Entries.RemoveAll();
}

void M3DOMParticleList::Update(double dt)
{
    for (M3DOMParticleEntry* entry : m_Entries) {
        if (entry->box)
            entry->box->Update(&dt);
        if (entry->cone)
            entry->cone->Update(&dt);
    }
}

int M3DOMParticleList::GetCount() const { return m_Entries.GetCount(); }

M3DOMParticleEntry* M3DOMParticleList::GetAt(int index) { return m_Entries.ValueAt(index); }
