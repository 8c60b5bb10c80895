// The D3DX8 vector, matrix, quaternion, plane and colour functions.
#include "d3dx8math.h"

namespace {

// Vectors are rows here, so in the product a acts first and b second. The result is built in a
// local, which lets callers store it over either operand.
D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

// (x, y, z, w) x m.
D3DXVECTOR4 RowTimes(float x, float y, float z, float w, const D3DXMATRIX& m)
{
    // The fourth row holds the translation, so w decides whether it counts: points pass 1,
    // directions pass 0.
    return D3DXVECTOR4(x * m._11 + y * m._21 + z * m._31 + w * m._41, x * m._12 + y * m._22 + z * m._32 + w * m._42,
                       x * m._13 + y * m._23 + z * m._33 + w * m._43, x * m._14 + y * m._24 + z * m._34 + w * m._44);
}

// world x view x projection, null matrices counting as the identity.
D3DXMATRIX Combined(const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world)
{
    // The parameters run in the reverse of the order in which they are applied: world acts on the
    // point first, projection last.
    D3DXMATRIX r;
    D3DXMatrixIdentity(&r);
    if (world != nullptr) {
        r = *world;
    }
    if (view != nullptr) {
        r = Product(r, *view);
    }
    if (projection != nullptr) {
        r = Product(r, *projection);
    }
    return r;
}

// The 3x3 minor of m without row r and column c, in double precision.
double Minor(const D3DXMATRIX& m, int r, int c)
{
    double a[3][3];
    // ii and jj count the kept rows and columns, so the result is packed without gaps: with r = 1,
    // source rows 0, 2 and 3 land in rows 0, 1 and 2.
    for (int i = 0, ii = 0; i < 4; ++i) {
        if (i == r) {
            continue;
        }
        for (int j = 0, jj = 0; j < 4; ++j) {
            if (j != c) {
                a[ii][jj++] = m.m[i][j];
            }
        }
        ++ii;
    }
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The sign alternates like a chessboard, positive at (0, 0) and negative at (0, 1).
double Cofactor(const D3DXMATRIX& m, int r, int c) { return ((r + c) % 2 == 0 ? 1.0 : -1.0) * Minor(m, r, c); }

double Determinant(const D3DXMATRIX& m)
{
    // Expansion along the first row. The sum stays in double, which limits the rounding error when
    // large terms cancel; D3DXMatrixInverse divides by this value before narrowing to float.
    double d = 0.0;
    for (int j = 0; j < 4; ++j) {
        d += m.m[0][j] * Cofactor(m, 0, j);
    }
    return d;
}

}  // namespace

// ---- Records ----

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44)
{
    _11 = f11, _12 = f12, _13 = f13, _14 = f14;
    _21 = f21, _22 = f22, _23 = f23, _24 = f24;
    _31 = f31, _32 = f32, _33 = f33, _34 = f34;
    _41 = f41, _42 = f42, _43 = f43, _44 = f44;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat)
{
    *this = Product(*this, mat);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat)
{
    // The matrix is walked as 16 floats starting at _11, which relies on the members lying in row
    // order without padding. The two operators below do the same.
    for (int i = 0; i < 16; ++i) {
        (&_11)[i] += (&mat._11)[i];
    }
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat)
{
    for (int i = 0; i < 16; ++i) {
        (&_11)[i] -= (&mat._11)[i];
    }
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f)
{
    for (int i = 0; i < 16; ++i) {
        (&_11)[i] *= f;
    }
    return *this;
}

// The product applies this rotation first and q second. Passing this as both input and output
// works because D3DXQuaternionMultiply copies its operands.
D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q)
{
    D3DXQuaternionMultiply(this, this, &q);
    return *this;
}

D3DXCOLOR::operator DWORD() const
{
    auto channel = [](float v) -> DWORD {
        // Written as a negation so that NaN also gives 0; a plain v <= 0 test would let it through
        // to the integer conversion. Values from 1 up saturate at 255, and the rest round to
        // nearest: 0.5 becomes 127.5 + 0.5 = 128.
        if (!(v > 0.0f)) {
            return 0;
        }
        return v >= 1.0f ? 255u : static_cast<DWORD>(v * 255.0f + 0.5f);
    };
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// ---- Vectors ----

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v)
{
    // The length is taken before out is written, so out may be v. A zero vector gives zero instead
    // of a division by zero.
    float length = D3DXVec2Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR2(0.0f, 0.0f);
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    // As with two components, a zero vector stays zero and in-place use works; D3DXMatrixLookAtLH
    // and D3DXPlaneFromPoints depend on the latter.
    float length = D3DXVec3Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return out;
}

D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* t1, const D3DXVECTOR3* p2,
                             const D3DXVECTOR3* t2, float s)
{
    float s2 = s * s;
    float s3 = s2 * s;
    // The four weights blend the end points and their tangents. At s = 0 only h1 is 1, giving p1,
    // and at s = 1 only h3 is 1, giving p2. At s = 0.5 they are 0.5, 0.125, 0.5 and -0.125. s is
    // not clamped.
    float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h2 = s3 - 2.0f * s2 + s;
    float h3 = -2.0f * s3 + 3.0f * s2;
    float h4 = s3 - s2;
    *out = *p1 * h1 + *t1 * h2 + *p2 * h3 + *t2 * h4;
    return out;
}

// The result keeps its w undivided; D3DXVec3TransformCoord is the variant that divides.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    *out = RowTimes(v->x, v->y, v->z, 1.0f, *m);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    // The division by w makes this fit for projections, and the matrix must not send the point to
    // w = 0. r is a local copy, so out may be v.
    D3DXVECTOR4 r = RowTimes(v->x, v->y, v->z, 1.0f, *m);
    *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    // With w = 0 the translation row drops out. The result is not renormalised, and under uneven
    // scaling a surface normal needs the inverse transpose passed as m.
    D3DXVECTOR4 r = RowTimes(v->x, v->y, v->z, 0.0f, *m);
    *out = D3DXVECTOR3(r.x, r.y, r.z);
    return out;
}

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world)
{
    D3DXMATRIX m = Combined(projection, view, world);
    D3DXVECTOR3 ndc;
    // The coordinates are now x and y in [-1, 1] and z in [0, 1] for a visible point. Screen y
    // grows downwards, hence the flipped sign below: in a 640 x 480 viewport at the origin, (0, 0)
    // lands on (320, 240) and y = 1 on row 0.
    D3DXVec3TransformCoord(&ndc, v, &m);
    *out = D3DXVECTOR3(viewport->X + (ndc.x + 1.0f) * 0.5f * viewport->Width,
                       viewport->Y + (1.0f - ndc.y) * 0.5f * viewport->Height,
                       viewport->MinZ + ndc.z * (viewport->MaxZ - viewport->MinZ));
    return out;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world)
{
    D3DXMATRIX m = Combined(projection, view, world);
    D3DXMATRIX inverse;
    // A combined matrix that cannot be inverted yields null, and out is left as it was.
    if (D3DXMatrixInverse(&inverse, nullptr, &m) == nullptr) {
        return nullptr;
    }
    // Undoes the viewport step of D3DXVec3Project: x = 320 in a width of 640 returns to 0. The
    // viewport's width, height and depth range must not be zero, since each is a divisor here.
    D3DXVECTOR3 ndc(2.0f * (v->x - viewport->X) / viewport->Width - 1.0f,
                    1.0f - 2.0f * (v->y - viewport->Y) / viewport->Height,
                    (v->z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ));
    // The inverse matrix generally gives a w other than 1, so the dividing transform is required
    // to get back to a plain point.
    return D3DXVec3TransformCoord(out, &ndc, &inverse);
}

// ---- Matrices ----

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return *m == identity ? TRUE : FALSE;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    *out = Product(*a, *b);
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    // Filled separately because out may be m; writing in place would overwrite elements still to
    // be read.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m->m[j][i];
        }
    }
    *out = r;
    return out;
}

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return static_cast<float>(Determinant(*m)); }

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m)
{
    double det = Determinant(*m);
    // Stored before the singularity test, so the caller gets the determinant even when null is
    // returned.
    if (determinant != nullptr) {
        *determinant = static_cast<float>(det);
    }
    // Just an exact zero, an infinity or NaN is refused. A nearly singular matrix still gets an
    // inverse, with large elements.
    if (det == 0.0 || !std::isfinite(det)) {
        return nullptr;
    }
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The indices are swapped on purpose: the inverse is the transpose of the cofactor
            // matrix over the determinant.
            r.m[i][j] = static_cast<float>(Cofactor(*m, j, i) / det);
        }
    }
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    D3DXMatrixIdentity(out);
    // Translation sits in the fourth row because points are row vectors (x, y, z, 1).
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz)
{
    D3DXMatrixIdentity(out);
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    D3DXMatrixIdentity(out);
    // A positive angle turns +y towards +z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    D3DXMatrixIdentity(out);
    // A positive angle turns +z towards +x, so the minus sign is in the first row here, not in the
    // last as for the X rotation.
    out->_11 = c;
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    D3DXMatrixIdentity(out);
    // A positive angle turns +x towards +y.
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle)
{
    // The axis need not have unit length, as the quaternion step normalises it. A zero axis gives
    // the identity matrix whatever the angle.
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, axis, angle);
    return D3DXMatrixRotationQuaternion(out, &q);
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    // q must have unit length, since nothing here divides by its length. For 90 degrees about z, z
    // and w are both 0.7071, so _11 = 1 - 2 * 0.5 = 0 and _12 = 2 * 0.5 = 1, which agrees with
    // D3DXMatrixRotationZ.
    float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f,
                      2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f,
                      2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f, 0.0f, 0.0f,
                      0.0f, 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll)
{
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
    return D3DXMatrixRotationQuaternion(out, &q);
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // The view direction becomes the camera's +z. eye and at must differ, and up must not be
    // parallel to the line between them; otherwise an axis collapses to zero and the matrix cannot
    // be inverted.
    D3DXVECTOR3 zaxis = *at - *eye;
    D3DXVec3Normalize(&zaxis, &zaxis);
    D3DXVECTOR3 xaxis;
    D3DXVec3Cross(&xaxis, up, &zaxis);
    D3DXVec3Normalize(&xaxis, &xaxis);
    D3DXVECTOR3 yaxis;
    // No normalising is needed, as the cross product of two perpendicular unit vectors has unit
    // length. The axes form the columns of the rotation, and the negated dot products in the
    // fourth row carry eye to the origin.
    D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
    *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f, xaxis.y, yaxis.y, zaxis.y, 0.0f, xaxis.z, yaxis.z, zaxis.z, 0.0f,
                      -D3DXVec3Dot(&xaxis, eye), -D3DXVec3Dot(&yaxis, eye), -D3DXVec3Dot(&zaxis, eye), 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn, float zf)
{
    float ys = 1.0f / std::tan(fovY * 0.5f);
    float xs = ys / aspect;
    // Maps depth zn to 0 and zf to 1 after the division by w, which this matrix sets to the view
    // z. With zn = 1 and zf = 2, q is 2: z = 1 gives 2 - 2 = 0, and z = 2 gives (4 - 2) / 2 = 1.
    // zn and zf must differ.
    float q = zf / (zf - zn);
    *out = D3DXMATRIX(xs, 0.0f, 0.0f, 0.0f, 0.0f, ys, 0.0f, 0.0f, 0.0f, 0.0f, q, 1.0f, 0.0f, 0.0f, -zn * q, 0.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf)
{
    // w stays 1, so depth is linear: with zn = 1 and zf = 5, q is 0.25 and z = 3 gives 0.75 - 0.25
    // = 0.5.
    float q = 1.0f / (zf - zn);
    *out = D3DXMATRIX(2.0f / w, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / h, 0.0f, 0.0f, 0.0f, 0.0f, q, 0.0f, 0.0f, 0.0f, -zn * q,
                      1.0f);
    return out;
}

// ---- Quaternions ----

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    // A zero quaternion stays zero; it does not become the identity.
    float length = D3DXQuaternionLength(q);
    *out = length > 0.0f ? *q / length : D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    return out;
}

D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    // Dividing the conjugate by the squared length makes this hold for quaternions of other than
    // unit length too. A zero quaternion has no inverse and gives zero.
    float lengthSq = D3DXQuaternionDot(q, q);
    D3DXQUATERNION conjugate;
    D3DXQuaternionConjugate(&conjugate, q);
    *out = lengthSq > 0.0f ? conjugate / lengthSq : D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    return out;
}

// Swapping the operands makes q1 the rotation that acts first, in line with the left operand of
// D3DXMatrixMultiply. Both inputs are copied before the write, so out may be either of them.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2)
{
    // Hamilton product a b with a = q2, b = q1.
    const D3DXQUATERNION a = *q2;
    const D3DXQUATERNION b = *q1;
    *out = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    // A unit quaternion holds half the angle: 90 degrees about z gives (0, 0, 0.7071, 0.7071).
    float s = std::sin(angle * 0.5f);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m)
{
    // m must be a pure rotation. Its trace is then 4w² - 1, so a positive trace means that w is
    // large enough to divide by, and s equals 4w. The identity has trace 3, s = 4 and w = 1.
    float trace = m->_11 + m->_22 + m->_33;
    if (trace > 0.0f) {
        float s = 2.0f * std::sqrt(trace + 1.0f);
        *out = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
        // With w small, the largest diagonal element shows which of x, y and z is largest, and
        // dividing by that one avoids a divisor near zero. Half a turn about x has the diagonal 1,
        // -1, -1, so s = 2 * sqrt(4) = 4 and x = 1.
        float s = 2.0f * std::sqrt(1.0f + m->_11 - m->_22 - m->_33);
        *out = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_31 + m->_13) / s, (m->_23 - m->_32) / s);
    } else if (m->_22 >= m->_33) {
        float s = 2.0f * std::sqrt(1.0f + m->_22 - m->_11 - m->_33);
        *out = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    } else {
        float s = 2.0f * std::sqrt(1.0f + m->_33 - m->_11 - m->_22);
        *out = D3DXQUATERNION((m->_31 + m->_13) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
    }
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll)
{
    const D3DXVECTOR3 xAxis(1.0f, 0.0f, 0.0f), yAxis(0.0f, 1.0f, 0.0f), zAxis(0.0f, 0.0f, 1.0f);
    D3DXQUATERNION qYaw, qPitch, qRoll;
    D3DXQuaternionRotationAxis(&qYaw, &yAxis, yaw);
    D3DXQuaternionRotationAxis(&qPitch, &xAxis, pitch);
    D3DXQuaternionRotationAxis(&qRoll, &zAxis, roll);
    // Roll acts first, then pitch, then yaw; another order gives a different rotation. out holds
    // the intermediate product and is then both input and output of the last call.
    D3DXQuaternionMultiply(out, &qRoll, &qPitch);
    return D3DXQuaternionMultiply(out, out, &qYaw);
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, float t)
{
    float cosom = D3DXQuaternionDot(q1, q2);
    D3DXQUATERNION end = *q2;
    // q and -q stand for the same rotation, so a negative dot product is turned round by negating
    // the end, which makes the path take the shorter arc.
    if (cosom < 0.0f) {
        cosom = -cosom;
        end = -end;
    }
    float k1 = 1.0f - t;
    float k2 = t;
    // Near-parallel inputs keep the linear weights, because sin(omega) approaches 0 and the
    // division would lose precision. Otherwise, with omega at 60 degrees and t = 0.5, both weights
    // are 0.5 / 0.866 = 0.577. The inputs are expected to have unit length.
    if (cosom < 0.9999f) {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        k1 = std::sin((1.0f - t) * omega) / sinom;
        k2 = std::sin(t * omega) / sinom;
    }
    *out = *q1 * k1 + end * k2;
    return out;
}

// ---- Planes ----

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p)
{
    // Just the normal sets the length, but d is divided as well, so the plane keeps the same
    // points. A zero normal gives all zeros.
    float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    *out = length > 0.0f ? D3DXPLANE(p->a / length, p->b / length, p->c / length, p->d / length)
                         : D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
    return out;
}

// d is chosen so that the plane equation is 0 at the point. The normal is used at its given
// length.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal)
{
    *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
    return out;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2, const D3DXVECTOR3* p3)
{
    // The order of the points sets the side the normal faces: (0, 0, 0), (1, 0, 0), (0, 1, 0) give
    // +z. Points on one line give a zero normal and so no usable plane.
    D3DXVECTOR3 e1 = *p2 - *p1;
    D3DXVECTOR3 e2 = *p3 - *p1;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &e1, &e2);
    D3DXVec3Normalize(&normal, &normal);
    return D3DXPlaneFromPointNormal(out, p1, &normal);
}

D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2)
{
    D3DXVECTOR3 direction = *p2 - *p1;
    float denominator = D3DXPlaneDotNormal(p, &direction);
    // A line parallel to the plane, even one lying in it, returns null and leaves out unwritten.
    if (denominator == 0.0f) {
        return nullptr;
    }
    // t is not limited to 0..1, so the hit may lie outside the segment. For the plane (0, 0, 1,
    // -5) and a line from z = 0 to z = 10, t = 5 / 10 = 0.5 and the hit is at z = 5.
    float t = -D3DXPlaneDotCoord(p, p1) / denominator;
    *out = *p1 + direction * t;
    return out;
}
