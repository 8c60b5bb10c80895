// CPhysicsBody: construction, the build of geoms, mass and pose, teardown and the plane constraint.
#include "scene/physics/PhysicsBody.h"

#include "engine/frame/Proto.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Geometry.h"
#include "engine/render/Model.h"
#include "scene/objects/MO.h"
#include "scene/physics/PhysicsOde.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

// Every box is this deep along Z, whatever its model says.
constexpr dReal kBoxDepth = 1.0;
// No shape is larger than the world; far larger ones overflow the solver's inertia terms.
constexpr dReal kMaxSize = CPhysicsWorld::kWorldBound;
// Below this the quaternion's rotation about Z is lost (the body is turned by pi about X or Y).
constexpr dReal kMinPlanarNorm = 1e-9;

// The rotation about +Z that turns the Y axis toward the direction (x, y, z); 0 for no direction.
dReal AngleOfY(dReal x, dReal y, dReal z)
{
    const dReal length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0) || !std::isfinite(length))
        return 0;
    dReal c = y / length;
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    const dReal angle = std::acos(c);
    return x > 0 ? -angle : angle;
}

void RotationZ(dMatrix3 out, dReal angle) { dRFromAxisAndAngle(out, 0, 0, 1, angle); }

bool InWorld(const D3DXVECTOR3& v)
{
    const dReal bound = CPhysicsWorld::kWorldBound;
    return std::fabs(v.x) <= bound && std::fabs(v.y) <= bound && std::fabs(v.z) <= bound;
}

// Null when the mass can be simulated, else why not. Far below the smallest part (a rope segment
// weighs about 0.0016) the solver's inverse inertia overflows.
const char* CheckMass(const dMass& m)
{
    constexpr dReal kMinMass = 1e-9, kMinInertia = 1e-15;
    if (!(m.mass > 0) || !std::isfinite(m.mass))
        return "its collision shapes give no positive mass";
    for (int i = 0; i < 3; ++i) {
        const dReal d = m.I[i * 4 + i];
        if (!(d > 0) || !std::isfinite(d))
            return "its collision shapes give no positive mass";
        if (d < kMinInertia)
            return "its collision shapes are too small to simulate";
    }
    return m.mass < kMinMass ? "its collision shapes are too small to simulate" : nullptr;
}

}  // namespace

struct CPhysicsBody::Layout {
    struct Shape {
        bool sphere;
        dReal size[3];  // radius, or the box's sides
        dReal x, y;     // offset in the body frame (dynamic) or world position (static)
        dReal angle;    // the box's rotation about Z, in the same frame
    };
    dReal x, y, angle;
    std::vector<Shape> shapes;
    dMass mass;
    const D3DXMATRIX* matrix;
    bool isStatic;
    dReal density;

    // Into the body frame: the offset from the body origin turned back by the body's angle.
    void Place(Shape* shape, const D3DXVECTOR3& centre) const
    {
        const dReal c = std::cos(angle), s = std::sin(angle), dx = centre.x - x, dy = centre.y - y;
        shape->x = isStatic ? centre.x : c * dx + s * dy;
        shape->y = isStatic ? centre.y : -s * dx + c * dy;
    }
    bool AddSphere(const CCollisionSphere& sphere, const char** why)
    {
        const D3DXVECTOR3 local(sphere.x, sphere.y, sphere.z), radius(sphere.radius, 0, 0);
        D3DXVECTOR3 centre, scaled;
        D3DXVec3TransformCoord(&centre, &local, matrix);
        D3DXVec3TransformNormal(&scaled, &radius, matrix);
        Shape shape{true, {D3DXVec3Length(&scaled), 0, 0}, 0, 0, 0};
        if (!(shape.size[0] <= kMaxSize) || !InWorld(centre)) {
            *why = "a collision sphere is larger than the world or lies outside it";
            return false;
        }
        Place(&shape, centre);
        if (shape.size[0] > 0) {
            dMass part;
            dMassSetSphere(&part, density, shape.size[0]);
            dMassAdd(&mass, &part);
        }
        shapes.push_back(shape);
        return true;
    }
    bool AddBox(const OrientedBox& modelBox, const char** why)
    {
        OrientedBox box;
        TransformOrientedBox(&box, modelBox, *matrix);
        Shape shape{false, {2.0 * box.fHalfX, 2.0 * box.fHalfY, kBoxDepth}, 0, 0, 0};
        if (!(shape.size[0] >= 0 && shape.size[0] <= kMaxSize) || !(shape.size[1] >= 0 && shape.size[1] <= kMaxSize) ||
            !InWorld(box.vCenter) || !std::isfinite(box.vAxis[1].x) || !std::isfinite(box.vAxis[1].y)) {
            *why = "a collision box has a negative size, is larger than the world or lies outside it";
            return false;
        }
        Place(&shape, box.vCenter);
        const dReal boxAngle = AngleOfY(box.vAxis[1].x, box.vAxis[1].y, box.vAxis[1].z);
        shape.angle = isStatic ? boxAngle : boxAngle - angle;
        if (shape.size[0] > 0 && shape.size[1] > 0) {
            dMass part;
            dMassSetBox(&part, density, shape.size[0], shape.size[1], shape.size[2]);
            dMassAdd(&mass, &part);
        }
        shapes.push_back(shape);
        return true;
    }
};

float QuantizeValue(float x)
{
    if (std::fabs(x) < 1.1920929e-05f)
        return 0.0f;
    return std::trunc(x * 10000.0f) * 0.0001f;
}

CPhysicsBody::CPhysicsBody()
    : m_pModel(nullptr), m_pOwner(nullptr), m_bStatic(0), m_World(nullptr), m_Space(nullptr), m_fDensity(1.0f),
      m_Body(nullptr), m_pGeoms(nullptr), m_nGeomCount(0), m_fBounce(0), m_fFriction(0), m_fLinearDamping(0),
      m_fAngularDamping(0), m_fSurfaceSpeed(0), m_nCategory(0), m_pWorld(nullptr), m_nForceFieldMask(0),
      m_WorldJoint(nullptr), m_bJoinableWhileStatic(0), m_LastW(1), m_LastZ(0)
{
    D3DXMatrixIdentity(&m_Matrix);
}

CPhysicsBody::~CPhysicsBody()
{
    DestroyGeoms();
    DestroyBody();
}

void CPhysicsBody::Init(const CModel* model, MO* owner, int32_t staticFlag, const D3DXMATRIX* matrix, dWorldID world,
                        dSpaceID space, int32_t category)
{
    DestroyGeoms();
    m_pModel = model;
    m_pOwner = owner;
    m_bStatic = staticFlag;
    if (matrix)
        m_Matrix = *matrix;
    m_World = world;
    m_Space = space;
    m_nCategory = category;
    if (m_World && !m_Body)
        m_Body = dBodyCreate(m_World);
    Build();
}

bool CPhysicsBody::Lay(Layout* layout, const char** why) const
{
    const uint32_t spheres = m_pModel ? m_pModel->GetSphereCount() : 0;
    const uint32_t boxes = m_pModel ? m_pModel->GetBoxCount() : 0;
    if (spheres + boxes == 0) {
        *why = "its model has no collision shapes";
        return false;
    }
    const D3DXVECTOR3 zero(0, 0, 0), unitY(0, 1, 0);
    D3DXVECTOR3 origin, axisY;
    D3DXVec3TransformCoord(&origin, &zero, &m_Matrix);
    D3DXVec3TransformCoord(&axisY, &unitY, &m_Matrix);
    axisY -= origin;
    layout->x = origin.x;
    layout->y = origin.y;
    layout->angle = AngleOfY(axisY.x, axisY.y, axisY.z);
    layout->matrix = &m_Matrix;
    layout->isStatic = m_bStatic != 0;
    layout->density = m_fDensity;
    dMassSetZero(&layout->mass);
    for (uint32_t i = 0; i < spheres; ++i)
        if (!layout->AddSphere(*m_pModel->GetSphere(i), why))
            return false;
    for (uint32_t i = 0; i < boxes; ++i)
        if (!layout->AddBox(*m_pModel->GetBox(i), why))
            return false;
    const char* unfit = CheckMass(layout->mass);
    if (unfit)
        *why = unfit;
    return unfit == nullptr;
}

void CPhysicsBody::Build()
{
    if (!m_Body)
        return;
    Layout layout;
    const char* why = "";
    if (!std::isfinite(m_fDensity) || !(m_fDensity > 0)) {
        why = "its density is not positive";
    } else if (Lay(&layout, &why)) {
        MakeGeoms(layout);
        dMatrix3 rotation;
        RotationZ(rotation, layout.angle);
        dBodySetPosition(m_Body, layout.x, layout.y, 0);
        dBodySetRotation(m_Body, rotation);
        if (dBodyIsKinematic(m_Body))
            dBodySetDynamic(m_Body);
        dBodySetMass(m_Body, &layout.mass);
        m_LastW = std::cos(layout.angle / 2);
        m_LastZ = std::sin(layout.angle / 2);
        if (m_bStatic) {
            if (m_bJoinableWhileStatic)
                Pin();
            dBodyDisable(m_Body);
        } else {
            dBodyEnable(m_Body);
        }
        return;
    }
    // A body without geoms never moves and never reaches an island: it stays disabled, and joints
    // that would attach to it go to the static environment.
    physics::PhysicsLog(LogLevel::kError, "physics: %s gets no body: %s", m_pOwner ? m_pOwner->NAME : "a part", why);
    dBodyDisable(m_Body);
}

void CPhysicsBody::MakeGeoms(const Layout& layout)
{
    m_nGeomCount = static_cast<uint32_t>(layout.shapes.size());
    m_pGeoms = new dGeomID[m_nGeomCount];
    const unsigned long bits = m_nCategory != -1 ? static_cast<unsigned long>(m_nCategory) : (m_bStatic ? 0 : 1);
    for (uint32_t i = 0; i < m_nGeomCount; ++i) {
        const Layout::Shape& shape = layout.shapes[i];
        dGeomID geom = shape.sphere ? dCreateSphere(m_Space, shape.size[0])
                                    : dCreateBox(m_Space, shape.size[0], shape.size[1], shape.size[2]);
        dGeomSetData(geom, this);
        dMatrix3 rotation;
        RotationZ(rotation, shape.angle);
        if (m_bStatic) {
            dGeomSetPosition(geom, shape.x, shape.y, 0);
            if (!shape.sphere)
                dGeomSetRotation(geom, rotation);
        } else {
            dGeomSetBody(geom, m_Body);
            dGeomSetOffsetPosition(geom, shape.x, shape.y, 0);
            if (!shape.sphere)
                dGeomSetOffsetRotation(geom, rotation);
        }
        dGeomSetCategoryBits(geom, bits);
        m_pGeoms[i] = geom;
    }
}

void CPhysicsBody::Rebuild(int32_t staticFlag, const D3DXMATRIX* matrix)
{
    DestroyGeoms();
    m_bStatic = staticFlag;
    if (matrix)
        m_Matrix = *matrix;
    if (m_pWorld)
        m_pWorld->UpdateDynamicFlag();
    Build();
}

void CPhysicsBody::SetDensity(float density)
{
    DestroyGeoms();
    m_fDensity = density;
    Build();
}

void CPhysicsBody::DestroyGeoms()
{
    for (uint32_t i = 0; i < m_nGeomCount; ++i)
        dGeomDestroy(m_pGeoms[i]);
    delete[] m_pGeoms;
    m_pGeoms = nullptr;
    m_nGeomCount = 0;
}

void CPhysicsBody::Abandon()
{
    delete[] m_pGeoms;
    m_pGeoms = nullptr;
    m_nGeomCount = 0;
    m_WorldJoint = nullptr;
    m_Body = nullptr;
}

void CPhysicsBody::DestroyBody()
{
    SetWorldJoint(0, nullptr);
    if (m_Body)
        dBodyDestroy(m_Body);
    m_Body = nullptr;
}

// The braking is explicit: over a step dt a factor k brakes a body of mass (or inertia) m by k dt / m of
// its velocity. A light body with a large factor would be thrown back faster than it moved, a little
// more every step, until its state is no longer finite; the factor is held to what just stops it.
static dReal StableDamping(dReal factor, dReal inertia, float dt)
{
    if (dt <= 0 || !(inertia > 0))
        return factor;
    return std::min(factor, inertia / dt);
}

void CPhysicsBody::ConstrainToPlane(float dt)
{
    if (m_bStatic || m_nGeomCount == 0)
        return;
    const dReal* p = dBodyGetPosition(m_Body);
    dBodySetPosition(m_Body, p[0], p[1], 0);
    const dReal* q = dBodyGetQuaternion(m_Body);
    const dReal norm = std::sqrt(q[0] * q[0] + q[3] * q[3]);
    if (norm > kMinPlanarNorm && std::isfinite(norm)) {
        m_LastW = q[0] / norm;
        m_LastZ = q[3] / norm;
    }
    const dQuaternion planar = {m_LastW, 0, 0, m_LastZ};
    dBodySetQuaternion(m_Body, planar);
    const dReal spin = dBodyGetAngularVel(m_Body)[2];
    dBodySetAngularVel(m_Body, 0, 0, spin);
    // Braking for the next step (an undamped body would only get zeros added).
    if (m_fLinearDamping == 0 && m_fAngularDamping == 0)
        return;
    dMass mass;
    dBodyGetMass(m_Body, &mass);
    if (m_fLinearDamping != 0) {
        const dReal k = StableDamping(m_fLinearDamping, mass.mass, dt);
        const dReal* v = dBodyGetLinearVel(m_Body);
        dBodyAddForce(m_Body, -k * v[0], -k * v[1], 0);
    }
    if (m_fAngularDamping != 0)
        dBodyAddTorque(m_Body, 0, 0, -StableDamping(m_fAngularDamping, mass.I[2 * 4 + 2], dt) * spin);
}
