// CPhysicsWorld: the near callback (which pairs touch, with which surface, and the contact callback's
// say).
#include "scene/physics/PhysicsWorld.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "scene/physics/PhysicsBody.h"

namespace {

// Turns a pair of nearby geoms into contact joints for the solver. Collide orders the pair so that
// the first geom has a body, drops pairs that must not touch, and asks ODE for the contact points.
// FillContact then sums these up in one record for the contact callback, which can refuse the pair
// before any joint exists.
constexpr dReal kBounceVelocity = 0.01;
// The category of special bodies that never touch static (category 0) ones.
constexpr unsigned long kSpecialCategory = 2;

bool PairSkipped(unsigned long c1, unsigned long c2)
{
    // Categories 1 and 2 still collide, as do two special bodies.
    return (c1 == 0 && c2 == 0) || (c1 == 0 && c2 == kSpecialCategory) || (c1 == kSpecialCategory && c2 == 0);
}

D3DXVECTOR3 Planar(const dReal* v) { return D3DXVECTOR3(static_cast<float>(v[0]), static_cast<float>(v[1]), 0.0f); }

}  // namespace

void CPhysicsWorld::NearCallback(void* data, dGeomID g1, dGeomID g2)
{
    static_cast<CPhysicsWorld*>(data)->Collide(g1, g2);
}

void CPhysicsWorld::Collide(dGeomID g1, dGeomID g2)
{
    dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
    if (!b1 && !b2)
        return;
    if (!b1) {
        // Geoms of static bodies carry no ODE body. After the swap b1 is never null, which
        // FillContact relies on, and friction and bounce come from the moving side.
        std::swap(g1, g2);
        std::swap(b1, b2);
    }
    CPhysicsBody* o1 = static_cast<CPhysicsBody*>(dGeomGetData(g1));
    CPhysicsBody* o2 = static_cast<CPhysicsBody*>(dGeomGetData(g2));
    assert(o1 && o2);
    if (PairSkipped(dGeomGetCategoryBits(g1), dGeomGetCategoryBits(g2)))
        return;
    // Jointed bodies do not collide. Contact joints are excluded from the test, or the first
    // touching geoms of two bodies would block their remaining geom pairs.
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact))
        return;
    dContact contacts[kMaxContacts];
    std::memset(contacts, 0, sizeof contacts);
    for (dContact& contact : contacts) {
        contact.surface.mode = dContactApprox1 | dContactMotion1 | dContactBounce;
        contact.surface.mu = o1->GetFriction();
        contact.surface.mu2 = 0;
        contact.surface.bounce = o1->GetBounce();
        contact.surface.bounce_vel = kBounceVelocity;
        contact.surface.motion1 = o2->GetSurfaceSpeed();
    }
    // The stride makes ODE write each result into the geom field of successive dContact entries,
    // leaving the surface settings intact.
    const int count = dCollide(g1, g2, kMaxContacts, &contacts[0].geom, sizeof(dContact));
    if (count <= 0)
        return;
    CPhysicsContact record;
    FillContact(&record, g1, g2, contacts, count);
    // The joints below are built from the contacts array, so changes to the record do not reach
    // them.
    if (!InvokeContactCallback(&record))
        return;
    for (int i = 0; i < count; ++i) {
        dJointID joint = dJointCreateContact(m_World, m_ContactGroup, &contacts[i]);
        dJointAttach(joint, b1, b2);
    }
}

void CPhysicsWorld::FillContact(CPhysicsContact* contact, dGeomID g1, dGeomID g2, const dContact* points,
                                int count) const
{
    dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
    contact->pBody1 = static_cast<CPhysicsBody*>(dGeomGetData(g1));
    contact->pBody2 = static_cast<CPhysicsBody*>(dGeomGetData(g2));
    contact->vNormal = Planar(points[0].geom.normal);
    dReal x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        x += points[i].geom.pos[0];
        y += points[i].geom.pos[1];
    }
    // Needs at least one point, which Collide ensures. Points at x = 1 and x = 3 give 2.
    x /= count;
    y /= count;
    contact->vPoint = D3DXVECTOR3(static_cast<float>(x), static_cast<float>(y), 0.0f);
    contact->vVelocity2 = b2 ? Planar(dBodyGetLinearVel(b2)) : D3DXVECTOR3(0, 0, 0);
    const dReal* v1 = dBodyGetLinearVel(b1);
    contact->vVelocity1 = Planar(v1);
    // ODE's normal points toward the first geom, so a negative speed means it is approaching:
    // velocity (0, -3) on normal (0, 1) gives -3. The second body's motion is not subtracted.
    contact->fNormalSpeed = static_cast<float>(v1[0] * contact->vNormal.x + v1[1] * contact->vNormal.y);
    dVector3 pointVel;
    // Unlike the normal speed, this includes the body's spin at the averaged point.
    dBodyGetPointVel(b1, x, y, 0, pointVel);
    contact->fPointSpeedSq =
        static_cast<float>(pointVel[0] * pointVel[0] + pointVel[1] * pointVel[1] + pointVel[2] * pointVel[2]);
    contact->pBody1->GetMass(&contact->mass1);
    contact->pBody2->GetMass(&contact->mass2);
}
