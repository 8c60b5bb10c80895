#include "d3dx8math.h"

#include <gtest/gtest.h>

namespace {

const float kEps = 1e-5f;

void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float eps = kEps)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(expected.m[i][j], actual.m[i][j], eps) << "row " << i << " column " << j;
        }
    }
}

void ExpectVecNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float eps = kEps)
{
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
}

D3DXVECTOR3 Apply(const D3DXMATRIX& m, const D3DXVECTOR3& v)
{
    D3DXVECTOR3 r;
    D3DXVec3TransformCoord(&r, &v, &m);
    return r;
}

D3DXMATRIX Quat(const D3DXQUATERNION& q)
{
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    return m;
}

D3DXQUATERNION AxisAngle(float x, float y, float z, float angle)
{
    D3DXVECTOR3 axis(x, y, z);
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &axis, angle);
    return q;
}

}  // namespace

TEST(D3DXMath, PerspectiveFovLHWorkedValues)
{
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 2.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    ExpectMatrixNear(D3DXMATRIX(0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100.0f / 99.0f, 1, 0, 0, -100.0f / 99.0f, 0), p);
    // Depth runs from 0 at the near plane to 1 at the far plane; w is the view distance.
    ExpectVecNear(D3DXVECTOR3(0, 0, 0), Apply(p, D3DXVECTOR3(0, 0, 1)));
    ExpectVecNear(D3DXVECTOR3(0, 0, 1), Apply(p, D3DXVECTOR3(0, 0, 100)));
    // The top-right corner of the near plane: x = aspect, y = 1 at a 90 degree vertical field.
    ExpectVecNear(D3DXVECTOR3(1, 1, 0), Apply(p, D3DXVECTOR3(4.0f / 3.0f, 1, 1)));
}

TEST(D3DXMath, OrthoLHWorkedValues)
{
    D3DXMATRIX p;
    D3DXMatrixOrthoLH(&p, 8.0f, 6.0f, 2.0f, 12.0f);
    ExpectMatrixNear(D3DXMATRIX(0.25f, 0, 0, 0, 0, 1.0f / 3.0f, 0, 0, 0, 0, 0.1f, 0, 0, 0, -0.2f, 1), p);
    ExpectVecNear(D3DXVECTOR3(1, -1, 0.5f), Apply(p, D3DXVECTOR3(4, -3, 7)));
}

TEST(D3DXMath, LookAtLHWorkedValues)
{
    // Eye on +x looking at the origin: view z is world -x, view x (right) is world +z.
    D3DXVECTOR3 eye(3, 0, 0), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX v;
    D3DXMatrixLookAtLH(&v, &eye, &at, &up);
    ExpectMatrixNear(D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1), v);
    ExpectVecNear(D3DXVECTOR3(0, 0, 0), Apply(v, eye));
    ExpectVecNear(D3DXVECTOR3(0, 0, 3), Apply(v, at));
    ExpectVecNear(D3DXVECTOR3(2, 1, 3), Apply(v, D3DXVECTOR3(0, 1, 2)));

    // The game's camera: on the -z side of the board looking along +z gives a pure translation.
    D3DXVECTOR3 gameEye(0.5f, 1, -12.8f), gameAt(0.5f, 1, 0);
    D3DXMatrixLookAtLH(&v, &gameEye, &gameAt, &up);
    D3DXMATRIX t;
    ExpectMatrixNear(*D3DXMatrixTranslation(&t, -0.5f, -1, 12.8f), v);
}

TEST(D3DXMath, RotationsAreLeftHandedRowVector)
{
    const float a = 0.3f, c = std::cos(a), s = std::sin(a);
    D3DXMATRIX m;
    // Z: x' = x c - y s, y' = x s + y c.
    D3DXMatrixRotationZ(&m, a);
    ExpectVecNear(D3DXVECTOR3(2 * c - 3 * s, 2 * s + 3 * c, 5), Apply(m, D3DXVECTOR3(2, 3, 5)));
    D3DXMatrixRotationX(&m, D3DX_PI / 2);
    ExpectVecNear(D3DXVECTOR3(0, 0, 1), Apply(m, D3DXVECTOR3(0, 1, 0)));
    D3DXMatrixRotationY(&m, D3DX_PI / 2);
    ExpectVecNear(D3DXVECTOR3(0, 0, -1), Apply(m, D3DXVECTOR3(1, 0, 0)));
    // The quaternion about Z gives the same matrix as RotationZ.
    D3DXMATRIX rz;
    ExpectMatrixNear(*D3DXMatrixRotationZ(&rz, a), Quat(AxisAngle(0, 0, 2, a)));
    ExpectMatrixNear(*D3DXMatrixRotationX(&rz, a), Quat(AxisAngle(1, 0, 0, a)));
    D3DXVECTOR3 axis(0, 1, 0);
    ExpectMatrixNear(*D3DXMatrixRotationY(&rz, a), *D3DXMatrixRotationAxis(&m, &axis, a));
}

TEST(D3DXMath, MultiplyAppliesLeftMatrixFirst)
{
    D3DXMATRIX r, t, rt, tr;
    D3DXMatrixRotationZ(&r, D3DX_PI / 2);
    D3DXMatrixTranslation(&t, 1, 0, 0);
    D3DXMatrixMultiply(&rt, &r, &t);
    tr = t * r;
    ExpectVecNear(D3DXVECTOR3(1, 1, 0), Apply(rt, D3DXVECTOR3(1, 0, 0)));
    ExpectVecNear(D3DXVECTOR3(0, 2, 0), Apply(tr, D3DXVECTOR3(1, 0, 0)));
    // The output may alias an input.
    D3DXMatrixMultiply(&r, &r, &t);
    ExpectMatrixNear(rt, r);
}

TEST(D3DXMath, InverseAndDeterminant)
{
    D3DXMATRIX m(2, 0, 0, 0, 1, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1);
    D3DXMATRIX inv, identity;
    float det = 0;
    ASSERT_NE(nullptr, D3DXMatrixInverse(&inv, &det, &m));
    EXPECT_FLOAT_EQ(24.0f, det);
    D3DXMatrixIdentity(&identity);
    ExpectMatrixNear(identity, m * inv);
    ExpectMatrixNear(identity, inv * m);
    ExpectVecNear(D3DXVECTOR3(1, 2, 3), Apply(inv, Apply(m, D3DXVECTOR3(1, 2, 3))));

    // A general rigid transform: the inverse is the transposed rotation and the negated moved translation.
    D3DXMATRIX rot, move, rigid;
    D3DXMatrixRotationYawPitchRoll(&rot, 0.4f, -0.7f, 1.1f);
    rigid = rot * *D3DXMatrixTranslation(&move, 3, -2, 8);
    ASSERT_NE(nullptr, D3DXMatrixInverse(&inv, nullptr, &rigid));
    ExpectMatrixNear(identity, rigid * inv);

    // A singular matrix has no inverse and leaves the output alone.
    D3DXMATRIX flat, out = identity;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    EXPECT_EQ(nullptr, D3DXMatrixInverse(&out, &det, &flat));
    EXPECT_EQ(0.0f, det);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&out));
}

TEST(D3DXMath, TransformVariants)
{
    // A matrix with a non-trivial fourth column: Coord divides by w, Transform does not, Normal ignores row 4.
    D3DXMATRIX m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 4, 5, 6, 0);
    D3DXVECTOR3 v(1, 2, 2), out;
    D3DXVECTOR4 out4;
    D3DXVec3Transform(&out4, &v, &m);
    EXPECT_EQ(D3DXVECTOR4(5, 7, 8, 2), out4);
    D3DXVec3TransformCoord(&out, &v, &m);
    EXPECT_EQ(D3DXVECTOR3(2.5f, 3.5f, 4), out);
    D3DXVec3TransformNormal(&out, &v, &m);
    EXPECT_EQ(D3DXVECTOR3(1, 2, 2), out);
}

TEST(D3DXMath, VectorHelpers)
{
    D3DXVECTOR3 a(1, 0, 0), b(0, 1, 0), out;
    EXPECT_EQ(D3DXVECTOR3(0, 0, 1), *D3DXVec3Cross(&out, &a, &b));
    D3DXVECTOR3 v(3, 0, 4);
    EXPECT_EQ(D3DXVECTOR3(0.6f, 0, 0.8f), *D3DXVec3Normalize(&out, &v));
    D3DXVECTOR3 zero(0, 0, 0);
    EXPECT_EQ(zero, *D3DXVec3Normalize(&out, &zero));

    // Hermite: the end points, and s = 1/2 with weights 1/2, 1/8, 1/2, -1/8.
    D3DXVECTOR3 p1(0, 0, 0), t1(8, 0, 0), p2(2, 2, 0), t2(0, 8, 0);
    EXPECT_EQ(p1, *D3DXVec3Hermite(&out, &p1, &t1, &p2, &t2, 0));
    EXPECT_EQ(p2, *D3DXVec3Hermite(&out, &p1, &t1, &p2, &t2, 1));
    ExpectVecNear(D3DXVECTOR3(2, 0, 0), *D3DXVec3Hermite(&out, &p1, &t1, &p2, &t2, 0.5f));
}

TEST(D3DXMath, QuaternionMultiplyIsFirstThenSecond)
{
    D3DXQUATERNION qx = AxisAngle(1, 0, 0, D3DX_PI / 2), qz = AxisAngle(0, 0, 1, D3DX_PI / 2), q;
    D3DXQuaternionMultiply(&q, &qx, &qz);
    ExpectMatrixNear(Quat(qx) * Quat(qz), Quat(q));
    // (0, 0, 1) turned about X to (0, -1, 0), then about Z to (1, 0, 0).
    ExpectVecNear(D3DXVECTOR3(1, 0, 0), Apply(Quat(q), D3DXVECTOR3(0, 0, 1)));
    ExpectVecNear(D3DXVECTOR3(0, -1, 0), Apply(Quat(qz * qx), D3DXVECTOR3(0, 0, 1)));

    // The inverse undoes the rotation; for a non-unit quaternion too.
    D3DXQUATERNION scaled = qx * 2.0f, inv, back;
    D3DXQuaternionInverse(&inv, &scaled);
    D3DXQuaternionMultiply(&back, &scaled, &inv);
    EXPECT_NEAR(0, back.x, kEps);
    EXPECT_NEAR(0, back.y, kEps);
    EXPECT_NEAR(0, back.z, kEps);
    EXPECT_NEAR(1, back.w, kEps);

    // Yaw, pitch and roll compose as roll, then pitch, then yaw.
    D3DXMATRIX ypr, rx, ry, rz;
    D3DXMatrixRotationYawPitchRoll(&ypr, 0.5f, 0.25f, -0.75f);
    D3DXMatrixRotationZ(&rz, -0.75f);
    D3DXMatrixRotationX(&rx, 0.25f);
    D3DXMatrixRotationY(&ry, 0.5f);
    ExpectMatrixNear(rz * rx * ry, ypr);
}

TEST(D3DXMath, QuaternionFromMatrixRoundTrips)
{
    // Rotations that exercise every branch of the extraction (small angles, and half turns about each axis).
    const D3DXQUATERNION cases[] = {
        AxisAngle(1, 2, 3, 0.4f),    AxisAngle(1, 0, 0, D3DX_PI), AxisAngle(0, 1, 0, D3DX_PI),
        AxisAngle(0, 0, 1, D3DX_PI), AxisAngle(1, 1, 0, 3.0f),    AxisAngle(-1, 2, -3, 2.5f),
    };
    for (const D3DXQUATERNION& q : cases) {
        D3DXMATRIX m = Quat(q);
        D3DXQUATERNION r;
        D3DXQuaternionRotationMatrix(&r, &m);
        ExpectMatrixNear(m, Quat(r));
        EXPECT_NEAR(1.0f, D3DXQuaternionLength(&r), kEps);
    }
}

TEST(D3DXMath, QuaternionSlerp)
{
    D3DXQUATERNION start, end = AxisAngle(0, 0, 1, D3DX_PI / 2), out;
    D3DXQuaternionIdentity(&start);
    D3DXMATRIX rz;
    ExpectMatrixNear(*D3DXMatrixRotationZ(&rz, D3DX_PI / 4), Quat(*D3DXQuaternionSlerp(&out, &start, &end, 0.5f)));
    ExpectMatrixNear(*D3DXMatrixRotationZ(&rz, D3DX_PI / 8), Quat(*D3DXQuaternionSlerp(&out, &start, &end, 0.25f)));
    ExpectMatrixNear(Quat(end), Quat(*D3DXQuaternionSlerp(&out, &start, &end, 1.0f)));
    // The negated end quaternion is the same rotation: slerp takes the shorter arc either way.
    D3DXQUATERNION negated = -end;
    ExpectMatrixNear(*D3DXMatrixRotationZ(&rz, D3DX_PI / 4), Quat(*D3DXQuaternionSlerp(&out, &start, &negated, 0.5f)));
    // Nearly equal quaternions interpolate without dividing by a vanishing sine.
    D3DXQUATERNION close = AxisAngle(0, 0, 1, 1e-4f);
    D3DXQuaternionSlerp(&out, &start, &close, 0.5f);
    EXPECT_TRUE(std::isfinite(out.w));
    EXPECT_NEAR(1.0f, out.w, kEps);
}

TEST(D3DXMath, ProjectAndUnprojectUseYDownAndDepthZeroToOne)
{
    const D3DVIEWPORT8 viewport = {0, 0, 640, 480, 0.0f, 1.0f};
    D3DXMATRIX projection, view, world;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 4.0f / 3.0f, 1.0f, 100.0f);
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&world);
    struct Case {
        D3DXVECTOR3 screen;
        D3DXVECTOR3 world;
    };
    const Case cases[] = {
        {{320, 240, 0}, {0, 0, 1}},                // centre, near plane
        {{320, 240, 1}, {0, 0, 100}},              // centre, far plane
        {{0, 0, 0}, {-4.0f / 3.0f, 1, 1}},         // top-left: screen y 0 is up
        {{640, 480, 0}, {4.0f / 3.0f, -1, 1}},     // bottom-right
        {{480, 120, 1}, {200.0f / 3.0f, 50, 100}}  // a quarter in from the top-right, far
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 out;
        ASSERT_NE(nullptr, D3DXVec3Unproject(&out, &c.screen, &viewport, &projection, &view, &world));
        ExpectVecNear(c.world, out, 1e-3f);
        D3DXVec3Project(&out, &c.world, &viewport, &projection, &view, &world);
        ExpectVecNear(c.screen, out, 1e-3f);
    }

    // A viewport offset and a depth range are honoured; null matrices are the identity.
    const D3DVIEWPORT8 offset = {100, 50, 200, 100, 0.25f, 0.75f};
    D3DXVECTOR3 point(100, 50, 0.5f), out;
    D3DXVec3Unproject(&out, &point, &offset, nullptr, nullptr, nullptr);
    ExpectVecNear(D3DXVECTOR3(-1, 1, 0.5f), out);

    // A singular transform gives no point.
    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 0, 1, 1);
    EXPECT_EQ(nullptr, D3DXVec3Unproject(&out, &point, &viewport, &projection, &flat, nullptr));
}

TEST(D3DXMath, PlanesAndColours)
{
    D3DXVECTOR3 p1(0, 0, 2), p2(1, 0, 2), p3(0, 1, 2), q(5, 5, 7);
    D3DXPLANE plane;
    D3DXPlaneFromPoints(&plane, &p1, &p2, &p3);
    EXPECT_EQ(D3DXPLANE(0, 0, 1, -2), plane);
    EXPECT_FLOAT_EQ(5.0f, D3DXPlaneDotCoord(&plane, &q));
    D3DXPLANE big(0, 3, 4, 10);
    EXPECT_EQ(D3DXPLANE(0, 0.6f, 0.8f, 2), *D3DXPlaneNormalize(&plane, &big));
    D3DXVECTOR3 from(0, 0, 0), to(0, 0, 4), hit;
    D3DXPLANE z2(0, 0, 1, -2);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 2), *D3DXPlaneIntersectLine(&hit, &z2, &from, &to));
    D3DXVECTOR3 side(1, 0, 0);
    EXPECT_EQ(nullptr, D3DXPlaneIntersectLine(&hit, &z2, &from, &side));

    D3DXCOLOR c(0x80FF4000u);
    EXPECT_FLOAT_EQ(1.0f, c.r);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, c.g);
    EXPECT_EQ(0x80FF4000u, static_cast<DWORD>(c));
    EXPECT_EQ(0xFF00FF80u, static_cast<DWORD>(D3DXCOLOR(-0.5f, 2.0f, 0.5f, 1.0f)));
}

TEST(D3DXMath, MatrixStack)
{
    LPD3DXMATRIXSTACK stack = nullptr;
    ASSERT_EQ(S_OK, D3DXCreateMatrixStack(0, &stack));
    EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));

    D3DXMATRIX rz;
    D3DXMatrixRotationZ(&rz, D3DX_PI / 2);
    ASSERT_EQ(S_OK, stack->Push());
    stack->LoadMatrix(&rz);
    stack->Translate(1, 0, 0);  // applied after the rotation
    ExpectVecNear(D3DXVECTOR3(1, 1, 0), Apply(*stack->GetTop(), D3DXVECTOR3(1, 0, 0)));
    stack->LoadMatrix(&rz);
    stack->TranslateLocal(1, 0, 0);  // applied before the rotation
    ExpectVecNear(D3DXVECTOR3(0, 2, 0), Apply(*stack->GetTop(), D3DXVECTOR3(1, 0, 0)));

    // Push duplicates the top; Pop brings back the one below; the last entry stays.
    ASSERT_EQ(S_OK, stack->Push());
    stack->LoadIdentity();
    ASSERT_EQ(S_OK, stack->Pop());
    ExpectVecNear(D3DXVECTOR3(0, 2, 0), Apply(*stack->GetTop(), D3DXVECTOR3(1, 0, 0)));
    ASSERT_EQ(S_OK, stack->Pop());
    EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
    EXPECT_TRUE(FAILED(stack->Pop()));
    EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
    EXPECT_EQ(0u, stack->Release());
}
