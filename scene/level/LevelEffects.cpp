// CQORLevel: the effect attachments of elements, made after every rebuild and taken down with their
// element, and the removal of elements from a list.
#include "scene/level/Level.h"

#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/physics/FuzeCurve.h"

using namespace levelinternal;

void CQORLevel::CreateElementEffects(MO* root)
{
    for (MO* element : Children(root))
        element->m_bUnscaledOffset = 1;
    // The connector flags the level stream carried in these values were handed to the connectors; in a
    // run the values carry belt and power flow.
    for (int code : {kCodeBelt, kCodePower, kCodeRope})
        EachTag(m_pElementsRoot, [&](CTag* t) {
            if (TagCode(t) == code)
                t->connectorValue = 0.0f;
        });
}

// What an element holds beyond its own tree: its fuze curve, its connector links with their plugs,
// and its mechanical links, undone on both sides so that no partner keeps pointing into it.
void CQORLevel::RemoveAttachments(MO* element)
{
    if (IsNamed(element, kFuzeName)) {
        delete element->m_pFuzeCurve;
        element->m_pFuzeCurve = nullptr;
    }
    CLevelLinkCounts unused;
    DisconnectConnectors(element, unused);
    element->DisconnectAllTags();
}

void CQORLevel::RemoveElements(MO* root)
{
    if (!root)
        return;
    for (MO* element : Children(root)) {
        // A plug deleted with an earlier element's cable may have been one of the children.
        if (!root->FindChild(element))
            continue;
        for (MO* placed : Children(m_pElementsRoot))
            if (placed->m_pLinkedMO == element) {
                placed->m_pLinkedMO = nullptr;
                placed->CONNECTED_TO = -1;
            }
        RemoveAttachments(element);
    }
    root->DeleteChildren();
}

void CQORLevel::RemoveElement(MO* root, MO* element)
{
    if (!root || !element)
        return;
    for (MO* child : Children(root))
        if (child->m_pLinkedMO == element) {
            child->m_pLinkedMO = nullptr;
            child->CONNECTED_TO = -1;
        }
    if (!root->FindChild(element))
        return;
    RemoveAttachments(element);
    root->RemoveChild(element, 1);
}

void CQORLevel::DiscardElement(MO*) {}

namespace elementrules {

void EffectsPocketLamp(CQORLevel&, MO*) {}
void EffectsLens(CQORLevel&, MO*) {}
void EffectsLamp(CQORLevel&, MO*) {}
void EffectsBoiler(CQORLevel&, MO*) {}
void EffectsCandle(CQORLevel&, MO*) {}
void EffectsBlowtorch(CQORLevel&, MO*) {}
void EffectsFuzeSparks(CQORLevel&, MO*) {}
void EffectsWindmill(CQORLevel&, MO*) {}
void EffectsBlower(CQORLevel&, MO*) {}
void EffectsFlag(CQORLevel&, MO*) {}
void EffectsBellows(CQORLevel&, MO*) {}
void EffectsMagnet(CQORLevel&, MO*) {}
void EffectsGasFlask(CQORLevel&, MO*) {}
void EffectsRobot(CQORLevel&, MO*) {}
void EffectsZeppelin(CQORLevel&, MO*) {}
void EffectsGravitySwitch(CQORLevel&, MO*) {}
void RemoveLensCones(CQORLevel&, MO*) {}
void RemoveRocketEffects(CQORLevel&, MO*) {}
void RemoveWindCones(CQORLevel&, MO*) {}
void RemoveFlagCloth(CQORLevel&, MO*) {}
void RemoveFuzeCurve(CQORLevel&, MO*) {}
void RemoveGas(CQORLevel&, MO*) {}
void RemoveExplosion(CQORLevel&, MO*) {}
void RemoveBalloonBurst(CQORLevel&, MO*) {}
void RemoveBrickBursts(CQORLevel&, MO*) {}
void RemoveCannonSmoke(CQORLevel&, MO*) {}
void RemoveContactSparks(CQORLevel&, MO*) {}

}  // namespace elementrules
