/*
 * Generates the builder's named shapes as indexed triangle meshes. BuildShape finds the shape's
 * row in a table and hands a ShapeRequest to its builder, which checks the arguments before
 * calling generators that append to the mesh. Generators note the index of their first vertex, so
 * several can add to one mesh, as the cylinder and tube do. They give each vertex an outward
 * normal but do not keep to one winding; OrientTriangles settles that later from the normals, so a
 * wrong normal also turns its faces around.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr float kPi = 3.14159265358979f;

// Optional trailing arguments read through Get take the fallback when they are absent. The vector
// is only referenced and must outlive this object.
struct Args {
    const std::vector<float>& values;
    float Get(size_t i, float fallback) const { return i < values.size() ? values[i] : fallback; }
};

uint32_t Add(ShapeMesh& mesh, Vec3 p, Vec3 n, float u, float v)
{
    // Normalizing here lets callers pass a direction of any length, as Mantle and Extrude do.
    mesh.vertices.push_back({p, vec3::Normalized(n), u, v});
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

// The corners must follow the outline of the quad, in either direction, because it is split along
// the diagonal from a to c.
void Quad(ShapeMesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    mesh.triangles.push_back({a, b, c});
    mesh.triangles.push_back({a, c, d});
}

void Box(ShapeMesh& mesh, Vec3 size)
{
    // Sizes are full extents and the box is centred on the origin, hence the halves.
    const Vec3 h = size * 0.5f;
    // Each face: its normal axis and two in-plane axes, four corners with their own normal.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n(0, 0, 0), du(0, 0, 0), dv(0, 0, 0);
            // Components are chosen by index, which relies on x, y and z lying one after another
            // in Vec3.
            float* nn = &n.x;
            nn[axis] = sign;
            float* pu = &du.x;
            float* pv = &dv.x;
            // The in-plane axes follow the normal axis cyclically: for y they are z and x.
            pu[(axis + 1) % 3] = 1;
            pv[(axis + 2) % 3] = 1;
            // The face centre and the two half edges give the corners. For size (2, 4, 6) and the
            // +x face, c is (1, 0, 0), eu (0, 2, 0) and ev (0, 0, 3), so the first corner is (1,
            // -2, -3).
            const Vec3 c{n.x * h.x, n.y * h.y, n.z * h.z};
            const Vec3 eu{du.x * h.x, du.y * h.y, du.z * h.z}, ev{dv.x * h.x, dv.y * h.y, dv.z * h.z};
            const uint32_t a = Add(mesh, c - eu - ev, n, 0, 1);
            const uint32_t b = Add(mesh, c + eu - ev, n, 1, 1);
            const uint32_t d = Add(mesh, c + eu + ev, n, 1, 0);
            const uint32_t e = Add(mesh, c - eu + ev, n, 0, 0);
            Quad(mesh, a, b, d, e);
        }
}

// A disc cap at height y facing |up|, as a fan around its centre.
void Cap(ShapeMesh& mesh, float radius, float y, float up, int segments)
{
    const Vec3 n{0, up, 0};
    const uint32_t centre = Add(mesh, {0, y, 0}, n, 0.5f, 0.5f);
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    // The last rim vertex repeats the first, so the fan needs no wrap-around: 16 segments give 18
    // vertices with the centre, and 16 triangles.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * i / segments;
        Add(mesh, {radius * std::cos(a), y, radius * std::sin(a)}, n, 0.5f + 0.5f * std::cos(a),
            0.5f - 0.5f * std::sin(a));
    }
    for (int i = 0; i < segments; ++i)
        mesh.triangles.push_back({centre, first + i, first + i + 1});
}

// The side of a cylinder or cone around the y axis from y0 (radius r0) to y1 (radius r1).
void Mantle(ShapeMesh& mesh, float r0, float r1, float y0, float y1, int segments)
{
    // The y part of the normal for a radial part of 1, which makes it perpendicular to the side
    // line. A cylinder gets 0, a cone of radius 1 and height 2 gets 0.5. The two heights must
    // differ.
    const float slope = (r0 - r1) / (y1 - y0);
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    // One column more than segments: the last lies on the first but has u = 1, so the texture does
    // not run backwards across the seam.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * i / segments;
        const float c = std::cos(a), s = std::sin(a);
        const float u = static_cast<float>(i) / segments;
        // A cone's apex gets one vertex per segment, at the middle angle, so its normal is right.
        const float am = r1 == 0 ? 2 * kPi * (i + 0.5f) / segments : a;
        // Each step adds a bottom vertex, then a top one, so column i has indices first + 2i and
        // first + 2i + 1. The triangle loop depends on this order.
        Add(mesh, {r0 * c, y0, r0 * s}, {c, slope, s}, u, 1);
        Add(mesh, {r1 * std::cos(am), y1, r1 * std::sin(am)}, {std::cos(am), slope, std::sin(am)}, u, 0);
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t b = first + 2 * i;
        // With a top radius of 0 the upper edge has no length, so one triangle to this segment's
        // own apex vertex replaces the quad.
        if (r1 == 0)
            mesh.triangles.push_back({b, b + 2, b + 1});
        else
            Quad(mesh, b, b + 2, b + 3, b + 1);
    }
}

void Sphere(ShapeMesh& mesh, float r, int slices, int stacks)
{
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    // Rows run from the top pole (j = 0) to the bottom pole, each with a repeated seam vertex at
    // the end. The defaults of 16 slices and 8 stacks give 17 * 9 = 153 vertices.
    for (int j = 0; j <= stacks; ++j) {
        const float b = kPi * j / stacks;
        for (int i = 0; i <= slices; ++i) {
            const float a = 2 * kPi * i / slices;
            // This is a unit vector, so it serves as the normal and, times r, as the position.
            const Vec3 n{std::sin(b) * std::cos(a), std::cos(b), std::sin(b) * std::sin(a)};
            Add(mesh, n * r, n, static_cast<float>(i) / slices, static_cast<float>(j) / stacks);
        }
    }
    const uint32_t row = slices + 1;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const uint32_t a = first + j * row + i;
            // In the top row a and a + 1 are both the pole, so this triangle would have no area;
            // the second one has the same problem in the bottom row. With 16 slices and 8 stacks,
            // 224 triangles remain of 256.
            if (j > 0)
                mesh.triangles.push_back({a, a + 1, a + row + 1});
            if (j < stacks - 1)
                mesh.triangles.push_back({a, a + row + 1, a + row});
        }
}

// The ring lies in the x-y plane around the z axis, unlike the shapes that stand on y. Angle a
// goes round the ring and b round its tube: with major 3 and minor 1, a = 0 reaches from x = 4 at
// b = 0 to x = 2 at b = pi.
void Torus(ShapeMesh& mesh, float major, float minor, int segments, int sides)
{
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    // Both loops run one past the end, repeating the first row and column with v or u equal to 1.
    for (int j = 0; j <= sides; ++j) {
        const float b = 2 * kPi * j / sides;
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * i / segments;
            const Vec3 n{std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)};
            const Vec3 centre{major * std::cos(a), major * std::sin(a), 0};
            Add(mesh, centre + n * minor, n, static_cast<float>(i) / segments, static_cast<float>(j) / sides);
        }
    }
    const uint32_t row = segments + 1;
    for (int j = 0; j < sides; ++j)
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = first + j * row + i;
            Quad(mesh, a, a + 1, a + row + 1, a + row);
        }
}

// A wire of radius |wire| wound |turns| times around the y axis at |radius|, rising over |height|.
void Helix(ShapeMesh& mesh, float radius, float wire, float height, float turns, int segments, int sides)
{
    // Segments count per turn, so 2.5 turns of 16 give 40 steps. Rounding up and the minimum of 2
    // keep short windings bent: 0.1 turns of 16 still gets 2.
    const int steps = std::max(2, static_cast<int>(std::ceil(turns * segments)));
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    // Height gained per radian, the y component that matches the derivative of the centre line in
    // the tangent below. It needs turns above 0, which BuildHelix checks.
    const float rise = height / (2 * kPi * turns);
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        const float a = 2 * kPi * turns * t;
        const Vec3 centre{radius * std::cos(a), -height * 0.5f + height * t, radius * std::sin(a)};
        const Vec3 tangent = vec3::Normalized({-radius * std::sin(a), rise, radius * std::cos(a)});
        // Points at the axis and is perpendicular to the tangent already, so with side it spans
        // the plane across the wire. Rings built from the two stay round however steep the helix
        // is.
        const Vec3 inward{-std::cos(a), 0, -std::sin(a)};
        const Vec3 side = vec3::Normalized(vec3::Cross(tangent, inward));
        for (int j = 0; j <= sides; ++j) {
            const float b = 2 * kPi * j / sides;
            const Vec3 n = inward * std::cos(b) + side * std::sin(b);
            // u counts turns rather than running from 0 to 1, so the texture repeats once per
            // turn.
            Add(mesh, centre + n * wire, n, t * turns, static_cast<float>(j) / sides);
        }
    }
    const uint32_t row = sides + 1;
    for (int i = 0; i < steps; ++i)
        for (int j = 0; j < sides; ++j) {
            const uint32_t a = first + i * row + j;
            Quad(mesh, a, a + 1, a + row + 1, a + row);
        }
}

// A flat ring at height y between two radii, facing |up|.
void Annulus(ShapeMesh& mesh, float inner, float outer, float y, float up, int segments)
{
    const Vec3 n{0, up, 0};
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * i / segments;
        const float c = std::cos(a), s = std::sin(a);
        // Inner and outer vertices alternate, so the quads below take b, b + 1, b + 3, b + 2 to go
        // round the outline.
        Add(mesh, {inner * c, y, inner * s}, n, static_cast<float>(i) / segments, 0);
        Add(mesh, {outer * c, y, outer * s}, n, static_cast<float>(i) / segments, 1);
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t b = first + 2 * i;
        Quad(mesh, b, b + 1, b + 3, b + 2);
    }
}

// A hollow cylinder around the y axis: outer and inner walls and the two rings between them.
void Tube(ShapeMesh& mesh, float outer, float inner, float height, int segments)
{
    const float h = height * 0.5f;
    Mantle(mesh, outer, outer, -h, h, segments);
    // Marks where the inner wall starts, so that the loop below leaves the outer wall alone.
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    Mantle(mesh, inner, inner, -h, h, segments);
    // Mantle makes normals that point away from the axis, but the inner wall faces it. The rings
    // must be added after this loop or their normals would be flipped too.
    for (size_t i = first; i < mesh.vertices.size(); ++i)
        mesh.vertices[i].normal = mesh.vertices[i].normal * -1.0f;
    Annulus(mesh, inner, outer, h, 1, segments);
    Annulus(mesh, inner, outer, -h, -1, segments);
}

struct Point2 {
    float x, y;
};

// Twice the signed area of o, a, b: positive when they turn counter-clockwise, as (0,0), (1,0),
// (0,1) gives 1, and 0 when they lie on a line.
float Cross2(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool InTriangle(Point2 p, Point2 a, Point2 b, Point2 c)
{
    // Needs a counter-clockwise triangle. Points on an edge count as inside, so an ear that merely
    // touches another vertex is refused.
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

bool SegmentsCross(Point2 a, Point2 b, Point2 c, Point2 d)
{
    // Each segment must have the ends of the other strictly on opposite sides. A zero means
    // touching or lying in line, which does not count as crossing.
    const float d1 = Cross2(a, b, c), d2 = Cross2(a, b, d), d3 = Cross2(c, d, a), d4 = Cross2(c, d, b);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

bool SelfCrossing(const std::vector<Point2>& poly)
{
    const size_t n = poly.size();
    // Compares pairs of edges that share no corner: j starts two edges on, and the modulo test
    // drops the last edge against the first. A square leaves the pairs 0-2 and 1-3.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
            if ((j + 1) % n != i && SegmentsCross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n]))
                return true;
    return false;
}

// Ear clipping of a counter-clockwise simple polygon; false when no ear is left (a crossing outline).
bool Triangulate(const std::vector<Point2>& poly, std::vector<std::array<uint32_t, 3>>& out)
{
    // Holds the indices of the corners not yet clipped. The outline needs at least three points; n
    // points give n - 2 triangles.
    std::vector<uint32_t> left(poly.size());
    for (uint32_t i = 0; i < left.size(); ++i)
        left[i] = i;
    while (left.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < left.size() && !clipped; ++i) {
            const uint32_t a = left[(i + left.size() - 1) % left.size()], b = left[i], c = left[(i + 1) % left.size()];
            // A corner that turns inwards or is straight cannot be an ear.
            if (Cross2(poly[a], poly[b], poly[c]) <= 0)
                continue;
            bool empty = true;
            for (uint32_t k : left)
                if (k != a && k != b && k != c && InTriangle(poly[k], poly[a], poly[b], poly[c]))
                    empty = false;
            // Cutting here would cover another remaining corner and so a part outside the outline.
            if (!empty)
                continue;
            out.push_back({a, b, c});
            left.erase(left.begin() + static_cast<long>(i));
            clipped = true;
        }
        // Each round removes a corner or stops here, so the loop ends.
        if (!clipped)
            return false;
    }
    out.push_back({left[0], left[1], left[2]});
    return true;
}

// The shoelace formula: a unit square gives 1 when counter-clockwise and -1 when clockwise.
float Area(const std::vector<Point2>& poly)
{
    float sum = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Point2 a = poly[i], b = poly[(i + 1) % poly.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum * 0.5f;
}

// An outline in the x-y plane extruded along z from -depth/2 to +depth/2, with flat sides and caps.
bool Extrude(ShapeMesh& mesh, std::vector<Point2> poly, float depth, std::string& error)
{
    // Triangulate and the side normals below both assume counter-clockwise order, so a clockwise
    // outline is reversed first.
    if (Area(poly) < 0)
        std::reverse(poly.begin(), poly.end());
    std::vector<std::array<uint32_t, 3>> cap;
    // Checked before anything is added, so a refused outline leaves the mesh as it was.
    if (SelfCrossing(poly) || !Triangulate(poly, cap)) {
        error = "the outline crosses itself";
        return false;
    }
    const float z0 = -depth * 0.5f, z1 = depth * 0.5f;
    // Both caps reuse the same triangles. The sign of z sets the normals, from which
    // OrientTriangles later turns the cap that faces the other way.
    for (float z : {z0, z1}) {
        const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        for (const Point2& p : poly)
            Add(mesh, {p.x, p.y, z}, {0, 0, z < 0 ? -1.0f : 1.0f}, p.x, -p.y);
        for (const auto& t : cap)
            mesh.triangles.push_back({first + t[0], first + t[1], first + t[2]});
    }
    // Distance travelled along the outline, used as u so that the texture keeps one scale on long
    // and short sides.
    float run = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Point2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        // The edge direction turned a quarter clockwise, which points outwards on a
        // counter-clockwise outline: the edge (0,0) to (1,0) gives (0, -1). Each side has four
        // vertices of its own, so its shading stays flat.
        const Vec3 n{b.y - a.y, a.x - b.x, 0};
        const uint32_t v0 = Add(mesh, {a.x, a.y, z0}, n, run, 0);
        const uint32_t v1 = Add(mesh, {b.x, b.y, z0}, n, run + len, 0);
        const uint32_t v2 = Add(mesh, {b.x, b.y, z1}, n, run + len, 1);
        const uint32_t v3 = Add(mesh, {a.x, a.y, z1}, n, run, 1);
        Quad(mesh, v0, v1, v2, v3);
        run += len;
    }
    return true;
}

std::vector<Point2> GearOutline(float outer, float root, int teeth)
{
    std::vector<Point2> poly;
    const float step = 2 * kPi / teeth;
    // Fractions of one tooth's step. With 8 teeth a step is 45 degrees, so the first tooth has
    // points at 0, 9, 22.5 and 31.5 degrees, and the root runs on to 45. Angles only grow, which
    // makes the outline counter-clockwise.
    const float at[4] = {0.0f, 0.2f, 0.5f, 0.7f};  // root, rising flank top, falling flank top, root
    const float radius[4] = {root, outer, outer, root};
    for (int i = 0; i < teeth; ++i)
        for (int k = 0; k < 4; ++k) {
            const float a = step * (i + at[k]);
            poly.push_back({radius[k] * std::cos(a), radius[k] * std::sin(a)});
        }
    return poly;
}

bool Positive(const std::vector<float>& args, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!(args[i] > 0))
            return false;
    return true;
}

int Count(const Args& a, size_t i, int fallback, int minimum)
{
    const float v = a.Get(i, static_cast<float>(fallback));
    // The range is tested on the float because converting NaN or a value too large for int is
    // undefined. Either gives -1, which Counts turns into an error.
    return v >= minimum && v <= 1024 ? static_cast<int>(v) : -1;
}

}  // namespace

namespace {

// One request to build a shape: its name and arguments, the mesh to fill and the error to set.
struct ShapeRequest {
    const std::string& shape;
    const std::vector<float>& args;
    ShapeMesh& out;
    std::string& error;

    // Returns false so that a builder can set the message and leave in one statement.
    bool Fail(const std::string& message)
    {
        error = message;
        return false;
    }
    // Between count and most arguments, the first count of them positive.
    bool Needs(size_t count, size_t most, const char* what)
    {
        // The size tests must come first, since Positive reads count elements without checking.
        // Optional arguments are left to CountAt.
        if (args.size() < count || args.size() > most || !Positive(args, count))
            return Fail(shape + " needs " + what);
        return true;
    }
    bool Counts(std::initializer_list<int> values)
    {
        for (int v : values)
            if (v < 0)
                return Fail(shape + ": segment counts are whole numbers from 3 to 1024");
        return true;
    }
    int CountAt(size_t i, int fallback, int minimum) const { return Count(Args{args}, i, fallback, minimum); }
};

bool BuildBox(ShapeRequest& r)
{
    if (!r.Needs(3, 3, "three positive sizes"))
        return false;
    Box(r.out, {r.args[0], r.args[1], r.args[2]});
    return true;
}

// A cylinder has both caps, a cone only the bottom one and a mantle that closes at the top.
bool BuildCylinderOrCone(ShapeRequest& r)
{
    if (!r.Needs(2, 3, "a positive radius and height, and optionally a segment count"))
        return false;
    const int seg = r.CountAt(2, 16, 3);
    if (!r.Counts({seg}))
        return false;
    const float radius = r.args[0], h = r.args[1] * 0.5f;
    const bool cone = r.shape == "cone";
    // The cone passes exactly 0, which Mantle compares against to build an apex.
    Mantle(r.out, radius, cone ? 0.0f : radius, -h, h, seg);
    Cap(r.out, radius, -h, -1, seg);
    if (!cone)
        Cap(r.out, radius, h, 1, seg);
    return true;
}

bool BuildSphere(ShapeRequest& r)
{
    if (!r.Needs(1, 3, "a positive radius, and optionally slice and stack counts"))
        return false;
    // Two stacks are the least that leave a ring between the poles; 3 slices and 2 stacks make 6
    // triangles.
    const int slices = r.CountAt(1, 16, 3), stacks = r.CountAt(2, 8, 2);
    if (!r.Counts({slices, stacks}))
        return false;
    Sphere(r.out, r.args[0], slices, stacks);
    return true;
}

bool BuildTorus(ShapeRequest& r)
{
    if (!r.Needs(2, 4, "positive major and minor radii, and optionally segment and side counts"))
        return false;
    const int seg = r.CountAt(2, 24, 3), sides = r.CountAt(3, 12, 3);
    if (!r.Counts({seg, sides}))
        return false;
    Torus(r.out, r.args[0], r.args[1], seg, sides);
    return true;
}

bool BuildGear(ShapeRequest& r)
{
    if (!r.Needs(4, 4, "positive outer and root radii, thickness and tooth count"))
        return false;
    // Equal radii would leave no teeth.
    if (r.args[1] >= r.args[0])
        return r.Fail("gear: the root radius must be below the outer radius");
    // The tooth count is mandatory, so Needs has already ensured it exists and the fallback is not
    // used.
    const int teeth = r.CountAt(3, 0, 3);
    if (!r.Counts({teeth}))
        return false;
    return Extrude(r.out, GearOutline(r.args[0], r.args[1], teeth), r.args[2], r.error);
}

bool BuildExtrude(ShapeRequest& r)
{
    const std::vector<float>& args = r.args;
    // One depth plus x y pairs makes an odd count: 7 for a triangle, 9 for four points.
    if (args.size() < 7 || args.size() % 2 == 0 || !(args[0] > 0))
        return r.Fail("extrude needs a positive depth and at least three x y points");
    std::vector<Point2> poly;
    for (size_t i = 1; i + 1 < args.size(); i += 2)
        poly.push_back({args[i], args[i + 1]});
    // Stops points that all lie on one line before Extrude, which needs the sign of the area to
    // choose a direction.
    if (std::fabs(Area(poly)) < 1e-9f)
        return r.Fail("extrude: the outline has no area");
    return Extrude(r.out, poly, args[0], r.error);
}

bool BuildHelix(ShapeRequest& r)
{
    if (!r.Needs(4, 6, "positive radius, wire radius, height and turns, and optionally segment and side counts"))
        return false;
    const int seg = r.CountAt(4, 16, 3), sides = r.CountAt(5, 8, 3);
    if (!r.Counts({seg, sides}))
        return false;
    // With at most 1024 segments per turn, this keeps Helix to 102400 steps.
    if (r.args[3] > 100)
        return r.Fail("helix: at most 100 turns");
    Helix(r.out, r.args[0], r.args[1], r.args[2], r.args[3], seg, sides);
    return true;
}

bool BuildTube(ShapeRequest& r)
{
    if (!r.Needs(3, 4, "positive outer and inner radii and height, and optionally a segment count"))
        return false;
    // Keeps the wall thickness above zero.
    if (r.args[1] >= r.args[0])
        return r.Fail("tube: the inner radius must be below the outer radius");
    const int seg = r.CountAt(3, 16, 3);
    if (!r.Counts({seg}))
        return false;
    Tube(r.out, r.args[0], r.args[1], r.args[2], seg);
    return true;
}

// The shapes a part may name and the builder of each; a new shape is one row and one function.
struct ShapeKind {
    const char* name;
    bool (*build)(ShapeRequest& request);
};

// Cylinder and cone share a builder, which tells them apart by the requested name, so renaming the
// cone row means changing that comparison too.
const ShapeKind kShapeKinds[] = {
    {"box", BuildBox},
    {"cylinder", BuildCylinderOrCone},
    {"cone", BuildCylinderOrCone},
    {"sphere", BuildSphere},
    {"torus", BuildTorus},
    {"gear", BuildGear},
    {"extrude", BuildExtrude},
    {"helix", BuildHelix},
    {"tube", BuildTube},
};

const ShapeKind* FindShape(const std::string& shape)
{
    for (const ShapeKind& kind : kShapeKinds)
        if (shape == kind.name)
            return &kind;
    return nullptr;
}

}  // namespace

// Uses the same table as BuildShape, so the two agree on which names exist.
bool IsShape(const std::string& shape) { return FindShape(shape) != nullptr; }

bool BuildShape(const std::string& shape, const std::vector<float>& args, ShapeMesh& out, std::string& error)
{
    // Discards earlier contents, so the mesh is empty after a failure, as the builders check
    // before they generate.
    out = ShapeMesh();
    const ShapeKind* kind = FindShape(shape);
    if (!kind) {
        error = "unknown shape " + shape;
        return false;
    }
    ShapeRequest request{shape, args, out, error};
    return kind->build(request);
}

void OrientTriangles(ShapeMesh& mesh)
{
    for (auto& t : mesh.triangles) {
        const ShapeVertex &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
        // (P1 - P0) x (P2 - P0) points to the viewer of a clockwise triangle in left-handed space.
        const Vec3 facing = vec3::Cross(b.position - a.position, c.position - a.position);
        // The summed normals stand for the side the face should show. For (0,0,0), (1,0,0),
        // (0,1,0) the cross product is (0, 0, 1); with normals of (0, 0, -1) the dot product is -3
        // and two corners are swapped. A triangle without area gives 0 and stays as it is.
        if (vec3::Dot(facing, a.normal + b.normal + c.normal) < 0)
            std::swap(t[1], t[2]);
    }
}
