/*
 * Builds the race models' hulls, tubes, plates, discs, wheels and bars as polygons on a
 * MeshBuilder, and makes the untextured materials they are painted with. Hulls and round shapes
 * become rings of corner points, and the shared Rings helper joins each ring to the next with
 * quads and caps the first and last ring. Each face gets an outward direction and an Ink. An Ink
 * comes from AddInk, which adds the material to that mesh and packs its diffuse colour as the face
 * colour, so an Ink should only be used with the mesh it was added to.
 */
#include "content/race_shapes.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr float kTwoPi = 6.2831853f;

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Scale(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 CrossV(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Unit(V3 a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // A zero-length vector yields straight up instead of dividing by zero, so a Bar whose two ends
    // coincide still gets a direction.
    return l > 0 ? Scale(a, 1 / l) : V3{0, 1, 0};
}

// Maps 0..1 to a byte, rounding to nearest and clamping out-of-range input; 0.5 gives
// lround(127.5) = 128, and 1.2 gives 255.
int Channel(float v) { return std::clamp(int(std::lround(v * 255)), 0, 255); }

// The six corners of a section, going round from the bottom left.
std::vector<V3> Corners(const Section& s, float x) {
    // Both Rings and the caps need every section's corners in this same order, so that corner i of
    // one ring joins corner i of the next.
    return {{x - s.wb, s.b, s.z}, {x + s.wb, s.b, s.z}, {x + s.ws, s.s, s.z},
            {x + s.wt, s.t, s.z}, {x - s.wt, s.t, s.z}, {x - s.ws, s.s, s.z}};
}

V3 Centre(const std::vector<V3>& points) {
    V3 c{};
    // Each point is divided by the count before summing, so the result is the plain mean of the
    // points.
    for (const V3& p : points) c = Add(c, Scale(p, 1.0f / float(points.size())));
    return c;
}

// Joins rings of equal size (each ring's own centre gives the outward sides) and caps the ends.
void Rings(MeshBuilder& mesh, const std::vector<std::vector<V3>>& rings, Ink ink) {
    for (size_t k = 0; k + 1 < rings.size(); ++k) {
        // The midpoint of the two ring centres is the reference point, so each quad's direction
        // points from the hull's axis outward through that quad. This only points outward while
        // the rings stay convex around their centres.
        const V3 axis = Centre({Centre(rings[k]), Centre(rings[k + 1])});
        const size_t n = rings[k].size();
        for (size_t i = 0; i < n; ++i) {
            // The index wraps, so the last corner joins back to the first and the tube is closed.
            const size_t j = (i + 1) % n;
            const std::vector<V3> quad = {rings[k][i], rings[k][j], rings[k + 1][j], rings[k + 1][i]};
            mesh.Polygon(quad, Sub(Centre(quad), axis), ink.material, ink.argb);
        }
    }
    // Caps face along the line between the end ring centres. The first ring faces backwards and
    // the last forwards, which assumes sections run in increasing z.
    const V3 along = Sub(Centre(rings.back()), Centre(rings.front()));
    mesh.Polygon(rings.front(), Scale(along, -1), ink.material, ink.argb);
    mesh.Polygon(rings.back(), along, ink.material, ink.argb);
}

}  // namespace

// Packs alpha first and then red, green and blue, each rounded by Channel.
uint32_t ToArgb(Colour c) { return Argb(Channel(c.a), Channel(c.r), Channel(c.g), Channel(c.b)); }

MaterialDesc GlossMaterial(Colour c, float shine) {
    MaterialDesc m;
    m.diffuse = {c.r, c.g, c.b, c.a};
    m.power = shine;
    // Every gloss material gets the same grey highlight; only the colour and the specular power
    // vary.
    m.specular = {0.7f, 0.7f, 0.7f};
    return m;
}

MaterialDesc MattMaterial(Colour c) {
    MaterialDesc m;
    m.diffuse = {c.r, c.g, c.b, c.a};
    return m;
}

MaterialDesc GlowMaterial(Colour c) {
    MaterialDesc m = MattMaterial(c);
    // The emissive colour equals the diffuse colour, so the part shows its own colour even when
    // unlit.
    m.emissive = {c.r, c.g, c.b};
    return m;
}

Ink AddInk(MeshBuilder& mesh, const MaterialDesc& material) {
    const auto& d = material.diffuse;
    // The face colour repeats the material's diffuse colour, alpha included.
    return {mesh.AddMaterial(material), ToArgb({d[0], d[1], d[2], d[3]})};
}

Section Lerp(const Section& a, const Section& b, float t) {
    const auto m = [t](float x, float y) { return x + (y - x) * t; };
    // Every field is blended linearly, z too. Halfway between sections at z 0 and z 2 gives a
    // section at z 1 with each width and height averaged.
    return {m(a.z, b.z), m(a.wb, b.wb), m(a.b, b.b), m(a.ws, b.ws), m(a.s, b.s), m(a.wt, b.wt), m(a.t, b.t)};
}

Section Shifted(Section s, float dy, float widen) {
    // z is left alone, and all three heights move by the same dy so the section's shape is kept.
    s.b += dy;
    s.s += dy;
    s.t += dy;
    s.wb *= widen;
    s.ws *= widen;
    s.wt *= widen;
    return s;
}

void Loft(MeshBuilder& mesh, const std::vector<Section>& sections, Ink ink) { LoftAt(mesh, 0, sections, ink); }

void LoftAt(MeshBuilder& mesh, float x, const std::vector<Section>& sections, Ink ink) {
    std::vector<std::vector<V3>> rings;
    for (const Section& s : sections) rings.push_back(Corners(s, x));
    Rings(mesh, rings, ink);
}

void TubeZ(MeshBuilder& mesh, float x, float y, float z0, float z1, float r0, float r1, int sides, Ink ink) {
    std::vector<std::vector<V3>> rings(2);
    for (int i = 0; i < sides; ++i) {
        // The half-step offset keeps corners off the axes. With four sides the corners fall at 45,
        // 135, 225 and 315 degrees, so the tube has a flat top and a flat bottom rather than a
        // point.
        const float a = kTwoPi * (float(i) + 0.5f) / float(sides);
        rings[0].push_back({x + std::cos(a) * r0, y + std::sin(a) * r0, z0});
        rings[1].push_back({x + std::cos(a) * r1, y + std::sin(a) * r1, z1});
    }
    Rings(mesh, rings, ink);
}

void Plate(MeshBuilder& mesh, std::initializer_list<std::pair<float, float>> outline, float y, float h, Ink ink) {
    std::vector<V3> top, bottom;
    for (const auto& [x, z] : outline) {
        top.push_back({x, y + h, z});
        bottom.push_back({x, y - h, z});
    }
    mesh.Polygon(top, {0, 1, 0}, ink.material, ink.argb);
    mesh.Polygon(bottom, {0, -1, 0}, ink.material, ink.argb);
    const V3 centre = Centre(top);
    for (size_t i = 0; i < top.size(); ++i) {
        const size_t j = (i + 1) % top.size();
        const std::vector<V3> side = {bottom[i], bottom[j], top[j], top[i]};
        V3 out = Sub(Centre(side), centre);
        // The side's centre sits h below the top's centre. Zeroing y removes that tilt so each
        // side faces straight out.
        out.y = 0;
        mesh.Polygon(side, out, ink.material, ink.argb);
    }
}

void DiscZ(MeshBuilder& mesh, float x, float y, float z, float r, int sides, float facing, Ink ink) {
    std::vector<V3> points;
    for (int i = 0; i < sides; ++i) {
        const float a = kTwoPi * (float(i) + 0.5f) / float(sides);
        points.push_back({x + std::cos(a) * r, y + std::sin(a) * r, z});
    }
    // facing only sets the direction's z sign; the points are the same either way.
    mesh.Polygon(points, {0, 0, facing}, ink.material, ink.argb);
}

void DiscY(MeshBuilder& mesh, float x, float y, float z, float r, int sides, Ink ink) {
    std::vector<V3> points;
    for (int i = 0; i < sides; ++i) {
        const float a = kTwoPi * (float(i) + 0.5f) / float(sides);
        points.push_back({x + std::cos(a) * r, y, z + std::sin(a) * r});
    }
    mesh.Polygon(points, {0, 1, 0}, ink.material, ink.argb);
}

void Wheel(MeshBuilder& mesh, float radius, float halfWidth, Ink tyre, Ink rim, int spokes) {
    mesh.Cylinder({0, 0, 0}, radius, halfWidth, 12, tyre.material, tyre.argb);
    for (const float side : {-1.0f, 1.0f}) {
        // The rim disc sits 0.03 outside each tyre face and the spokes a further 0.12 out, so the
        // parts are spaced apart. With radius 0.5, the rim disc has radius 0.31, the spokes reach
        // 0.29 and their half size is 0.035.
        const float x = side * (halfWidth + 0.03f);
        std::vector<V3> disc;
        for (int i = 0; i < 10; ++i) {
            const float a = kTwoPi * float(i) / 10;
            disc.push_back({x, std::cos(a) * radius * 0.62f, std::sin(a) * radius * 0.62f});
        }
        mesh.Polygon(disc, {side, 0, 0}, rim.material, rim.argb);
        for (int s = 0; s < spokes; ++s) {
            const float a = kTwoPi * float(s) / float(spokes);
            const float sx = x + side * 0.12f;
            // Spokes use the tyre ink so they stand out against the rim disc. Both ends of a spoke
            // share sx, so each spoke lies flat in the wheel's plane.
            Bar(mesh, {sx, 0, 0}, {sx, std::cos(a) * radius * 0.58f, std::sin(a) * radius * 0.58f}, radius * 0.07f, tyre);
        }
    }
}

void Bar(MeshBuilder& mesh, V3 a, V3 b, float h, Ink ink) {
    const V3 d = Unit(Sub(b, a));
    // The helper axis is swapped when the bar is nearly vertical, because a cross product with a
    // near-parallel vector would collapse to almost nothing.
    const V3 helper = std::fabs(d.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
    // u and v are perpendicular to the bar and to each other, each of length h, so the four
    // corners form a square with a half size of h.
    const V3 u = Scale(Unit(CrossV(d, helper)), h), v = Scale(Unit(CrossV(d, u)), h);
    const auto corner = [&](V3 p, float su, float sv) { return Add(p, Add(Scale(u, su), Scale(v, sv))); };
    std::vector<std::vector<V3>> rings(2);
    for (const auto& [su, sv] : {std::pair{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}}) {
        rings[0].push_back(corner(a, su, sv));
        rings[1].push_back(corner(b, su, sv));
    }
    Rings(mesh, rings, ink);
}

}  // namespace content
