// Unit tests of scene2gltf's library: the axis mapping, the turns, the light,
// the colours, the meshes of each shape kind and the document of a scene.
// Every expected value is worked out by hand in the comments.
#include "gltf/export.h"
#include "gltf/frame.h"
#include "gltf/glb_reader.h"
#include "gltf/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using gltf::quaternion;
using gltf::vec3;
using scenefile::arc_shape;
using scenefile::box_shape;
using scenefile::slope_shape;

constexpr double half_sqrt2 = std::numbers::sqrt2 / 2;

// v turned by the unit quaternion q: v + 2w (u x v) + 2 u x (u x v), u the
// vector part of q.
vec3 rotate(const quaternion& q, const vec3& v) {
    const vec3 u{q[0], q[1], q[2]};
    const double w = q[3];
    auto cross = [](const vec3& a, const vec3& b) {
        return vec3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                    a[0] * b[1] - a[1] * b[0]};
    };
    const vec3 uv = cross(u, v);
    const vec3 uuv = cross(u, uv);
    return {v[0] + 2 * w * uv[0] + 2 * uuv[0], v[1] + 2 * w * uv[1] + 2 * uuv[1],
            v[2] + 2 * w * uv[2] + 2 * uuv[2]};
}

void expect_vec_near(const vec3& actual, const vec3& expected, double tolerance = 1e-12) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], tolerance) << "component " << k;
    }
}

// Points compared after rounding to 1/1000, so that a set of them can be
// compared with a hand-made set.
using rounded = std::tuple<long, long, long>;
rounded round3(const vec3& v) {
    return {std::lround(v[0] * 1000), std::lround(v[1] * 1000), std::lround(v[2] * 1000)};
}

// ---- Reading the document back ------------------------------------------

// The .glb of a scene, read back by the glTF library.
tinygltf::Model document(const scenefile::scene& s, const scenefile::model_library& library,
                         std::string_view title) {
    const std::string bytes = gltf::glb_bytes(s, library, title);
    tinygltf::Model doc;
    std::string error;
    EXPECT_TRUE(gltf::load_glb(bytes, doc, error)) << error;
    EXPECT_EQ(error, "");
    return doc;
}

const unsigned char* accessor_data(const tinygltf::Model& doc, int index) {
    const tinygltf::Accessor& acc = doc.accessors.at(index);
    const tinygltf::BufferView& view = doc.bufferViews.at(acc.bufferView);
    return doc.buffers.at(view.buffer).data.data() + view.byteOffset + acc.byteOffset;
}

std::vector<vec3> vec3s(const tinygltf::Model& doc, int index) {
    const tinygltf::Accessor& acc = doc.accessors.at(index);
    EXPECT_EQ(acc.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
    EXPECT_EQ(acc.type, TINYGLTF_TYPE_VEC3);
    std::vector<float> floats(acc.count * 3);
    std::memcpy(floats.data(), accessor_data(doc, index), floats.size() * sizeof(float));
    std::vector<vec3> out;
    for (std::size_t i = 0; i < acc.count; ++i) {
        out.push_back({floats[3 * i], floats[3 * i + 1], floats[3 * i + 2]});
    }
    return out;
}

std::vector<std::uint32_t> indices_of(const tinygltf::Model& doc, int index) {
    const tinygltf::Accessor& acc = doc.accessors.at(index);
    std::vector<std::uint32_t> out;
    const unsigned char* data = accessor_data(doc, index);
    for (std::size_t i = 0; i < acc.count; ++i) {
        if (acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            std::uint16_t v;
            std::memcpy(&v, data + 2 * i, 2);
            out.push_back(v);
        } else {
            std::uint32_t v;
            std::memcpy(&v, data + 4 * i, 4);
            out.push_back(v);
        }
    }
    return out;
}

// A node's transform applied to a point of its mesh.
vec3 place(const tinygltf::Node& node, const vec3& p) {
    vec3 v = p;
    if (node.rotation.size() == 4) {
        v = rotate({node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]}, v);
    }
    if (node.translation.size() == 3) {
        for (int k = 0; k < 3; ++k) {
            v[k] += node.translation[k];
        }
    }
    return v;
}

// The corners of every vertex of the node's mesh, placed in the world.
std::set<rounded> placed_corners(const tinygltf::Model& doc, const tinygltf::Node& node) {
    std::set<rounded> out;
    for (const tinygltf::Primitive& p : doc.meshes.at(node.mesh).primitives) {
        for (const vec3& v : vec3s(doc, p.attributes.at("POSITION"))) {
            out.insert(round3(place(node, v)));
        }
    }
    return out;
}

scenefile::solid solid_of(scenefile::colour c, std::variant<box_shape, slope_shape, arc_shape> s) {
    scenefile::solid out;
    out.col = c;
    out.shape = s;
    return out;
}

scenefile::model one_solid_model(int number, const std::string& name, scenefile::solid s) {
    scenefile::model m;
    m.number = number;
    m.name = name;
    m.solids.push_back(s);
    return m;
}

scenefile::scene_object object(int model, double x, double y, double z, double angle, int line,
                               int kind = 1) {
    scenefile::scene_object o;
    o.model = model;
    o.x = x;
    o.y = y;
    o.z = z;
    o.angle = angle;
    o.line = line;
    o.kind = kind;
    return o;
}

// ---- Axes and turns -------------------------------------------------------

TEST(Frame, SceneAxesMapToGltfAxes) {
    // glTF X = x (east), Y = z (up), Z = -y (south).
    struct row {
        vec3 scene;
        vec3 expected;
    };
    const row rows[] = {
        {{1, 0, 0}, {1, 0, 0}},            // east stays +X
        {{0, 1, 0}, {0, 0, -1}},           // north is -Z
        {{0, 0, 1}, {0, 1, 0}},            // up is +Y
        {{3, -2, 5}, {3, 5, 2}},           // a point south of the origin has positive Z
        {{-1.5, 20, -2}, {-1.5, -2, -20}}, // the start element's place
    };
    for (const row& r : rows) {
        const vec3 g = gltf::to_gltf(r.scene[0], r.scene[1], r.scene[2]);
        EXPECT_EQ(g, r.expected) << r.scene[0] << " " << r.scene[1] << " " << r.scene[2];
    }
}

TEST(Frame, ZerosArePositive) {
    // y = 0 gives Z = -0 by plain negation; the document says +0.
    const vec3 g = gltf::to_gltf(0.0, 0.0, -0.0);
    for (double c : g) {
        EXPECT_FALSE(std::signbit(c));
    }
}

TEST(Frame, MappingIsARotationNotAMirror) {
    // east x north = up in the scene; the images must keep that: X x (-Z) = Y.
    const vec3 e = gltf::to_gltf(1, 0, 0);
    const vec3 n = gltf::to_gltf(0, 1, 0);
    const vec3 u = gltf::to_gltf(0, 0, 1);
    const vec3 cross{e[1] * n[2] - e[2] * n[1], e[2] * n[0] - e[0] * n[2],
                     e[0] * n[1] - e[1] * n[0]};
    EXPECT_EQ(cross, u);
}

TEST(Frame, TurnIsCounterClockwiseSeenFromAbove) {
    // A quarter turn counter-clockwise seen from above takes east to north:
    // glTF (1, 0, 0) to (0, 0, -1); a half turn takes east to west, and
    // three quarters take east to south (0, 0, 1). Up stays up.
    struct row {
        double angle;
        vec3 east_goes_to;
    };
    const double pi = std::numbers::pi;
    const row rows[] = {
        {0, {1, 0, 0}},          {pi / 2, {0, 0, -1}}, {pi, {-1, 0, 0}},
        {3 * pi / 2, {0, 0, 1}}, {2 * pi, {1, 0, 0}},  {-pi / 2, {0, 0, 1}},
    };
    for (const row& r : rows) {
        const quaternion q = gltf::turn_about_vertical(r.angle);
        expect_vec_near(rotate(q, {1, 0, 0}), r.east_goes_to);
        expect_vec_near(rotate(q, {0, 1, 0}), {0, 1, 0});
    }
    // The quaternion of a quarter turn: (0, sin 45°, 0, cos 45°).
    const quaternion q = gltf::turn_about_vertical(pi / 2);
    EXPECT_EQ(q[0], 0.0);
    EXPECT_NEAR(q[1], half_sqrt2, 1e-15);
    EXPECT_EQ(q[2], 0.0);
    EXPECT_NEAR(q[3], half_sqrt2, 1e-15);
}

TEST(Frame, LightShinesAwayFromLightdir) {
    // The light shines along the light node's -Z, which must end up along
    // -lightdir (in glTF axes, unit length).
    struct row {
        double lightdir[3];
        vec3 shines_along;
    };
    const double n = std::sqrt(1.52); // |(-1, 0.4, 0.6)| = sqrt(1 + 0.16 + 0.36)
    const row rows[] = {
        // Light straight above shines down: glTF -Y.
        {{0, 0, 1}, {0, -1, 0}},
        // Light below shines up.
        {{0, 0, -1}, {0, 1, 0}},
        // Light in the north shines south: glTF +Z (the half-turn case).
        {{0, 1, 0}, {0, 0, 1}},
        // Light in the south shines north: glTF -Z, no turn at all.
        {{0, -1, 0}, {0, 0, -1}},
        // Light in the west shines east.
        {{-3, 0, 0}, {1, 0, 0}},
        // The header our converter writes: lightdir -1 0.4 0.6 maps to glTF
        // (-1, 0.6, -0.4); the light shines along (1, -0.6, 0.4) / sqrt(1.52).
        {{-1, 0.4, 0.6}, {1 / n, -0.6 / n, 0.4 / n}},
        // No direction at all: straight from above.
        {{0, 0, 0}, {0, -1, 0}},
    };
    for (const row& r : rows) {
        const quaternion q = gltf::light_rotation(r.lightdir);
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-12);
        expect_vec_near(rotate(q, {0, 0, -1}), r.shines_along);
    }
    // Light straight above: a quarter turn about X by -90°:
    // (sin(-45°), 0, 0, cos(-45°)).
    const double up[3] = {0, 0, 1};
    const quaternion q = gltf::light_rotation(up);
    EXPECT_NEAR(q[0], -half_sqrt2, 1e-15);
    EXPECT_EQ(q[1], 0.0);
    EXPECT_EQ(q[2], 0.0);
    EXPECT_NEAR(q[3], half_sqrt2, 1e-15);
}

TEST(Frame, SrgbToLinear) {
    struct row {
        int value;
        double linear;
    };
    const row rows[] = {
        {0, 0.0},
        // 10 / 255 = 0.0392157 <= 0.04045: 0.0392157 / 12.92.
        {10, 10.0 / 255.0 / 12.92},
        {10, 0.0030352698},
        // 11 / 255 = 0.0431373 > 0.04045: ((0.0431373 + 0.055) / 1.055)^2.4
        // = 0.0930211^2.4 = exp(2.4 * ln 0.0930211) = exp(-5.69928).
        {11, 0.0033465358},
        // 128 / 255 = 0.5019608: (0.5569608 / 1.055)^2.4 = 0.5279249^2.4.
        {128, 0.2158605001},
        {255, 1.0},
    };
    for (const row& r : rows) {
        EXPECT_NEAR(gltf::srgb_to_linear(r.value), r.linear, 1e-10) << r.value;
    }
}

// ---- Faces to triangles ---------------------------------------------------

TEST(Mesh, FaceBecomesAFanWithItsOwnNormal) {
    // A square in the plane x = 2, counter-clockwise seen from +x: its
    // outward normal is scene +x, glTF +X. Four corners, two triangles
    // (0, 1, 2) and (0, 2, 3) behind the vertices already there.
    gltf::primitive_mesh mesh;
    gltf::add_face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, mesh); // a triangle first: 3 vertices
    gltf::add_face({{2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1}}, mesh);
    ASSERT_EQ(mesh.vertex_count(), 7u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    // The triangle lies in z = 0, counter-clockwise seen from above: normal
    // scene +z, glTF +Y.
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(mesh.normals[3 * v + 0], 0.0f);
        EXPECT_EQ(mesh.normals[3 * v + 1], 1.0f);
        EXPECT_EQ(mesh.normals[3 * v + 2], 0.0f);
    }
    for (int v = 3; v < 7; ++v) {
        EXPECT_EQ(mesh.normals[3 * v + 0], 1.0f);
        EXPECT_EQ(mesh.normals[3 * v + 1], 0.0f);
        EXPECT_EQ(mesh.normals[3 * v + 2], 0.0f);
    }
    // Corner (2, 1, 1) is glTF (2, 1, -1).
    EXPECT_EQ(mesh.positions[3 * 5 + 0], 2.0f);
    EXPECT_EQ(mesh.positions[3 * 5 + 1], 1.0f);
    EXPECT_EQ(mesh.positions[3 * 5 + 2], -1.0f);
}

TEST(Mesh, TiltedFaceHasUnitNormal) {
    // The triangle (0,0,0), (2,0,0), (0,2,2): edges (2,0,0) and (0,2,2), cross
    // product (0,-4,4): normal (0,-1,1)/sqrt 2 in the scene, glTF
    // (0, 1, 1)/sqrt 2.
    gltf::primitive_mesh mesh;
    gltf::add_face({{0, 0, 0}, {2, 0, 0}, {0, 2, 2}}, mesh);
    ASSERT_EQ(mesh.normals.size(), 9u);
    EXPECT_NEAR(mesh.normals[0], 0.0, 1e-7);
    EXPECT_NEAR(mesh.normals[1], half_sqrt2, 1e-7);
    EXPECT_NEAR(mesh.normals[2], half_sqrt2, 1e-7);
}

TEST(Mesh, RepeatedCornersAreLeftOut) {
    // A quad whose second corner repeats the first and whose last corner
    // repeats the first again is the triangle (0,0,0), (1,0,0), (1,1,0): three
    // vertices, one triangle, none with two equal corners.
    gltf::primitive_mesh mesh;
    gltf::add_face({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, mesh);
    EXPECT_EQ(mesh.vertex_count(), 3u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(Mesh, FacesWithoutAreaAddNothing) {
    gltf::primitive_mesh mesh;
    gltf::add_face({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, mesh); // on one line
    gltf::add_face({{0, 0, 0}, {1, 1, 1}}, mesh);            // two corners
    gltf::add_face({}, mesh);
    EXPECT_EQ(mesh.vertex_count(), 0u);
    EXPECT_TRUE(mesh.indices.empty());
}

// Checks what holds for every primitive: three indices per triangle, all in
// range; unit normals; every triangle counter-clockwise seen from the side
// its normal points to (the right-hand normal of the triangle agrees with
// the stored one).
void expect_consistent(const gltf::primitive_mesh& p) {
    ASSERT_EQ(p.positions.size(), p.normals.size());
    ASSERT_EQ(p.indices.size() % 3, 0u);
    for (std::size_t t = 0; t < p.indices.size(); t += 3) {
        vec3 c[3];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t i = p.indices[t + k];
            ASSERT_LT(i, p.vertex_count());
            c[k] = {p.positions[3 * i], p.positions[3 * i + 1], p.positions[3 * i + 2]};
        }
        const vec3 e1{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
        const vec3 e2{c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
        const vec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                     e1[0] * e2[1] - e1[1] * e2[0]};
        const std::uint32_t i = p.indices[t];
        const double dot =
            n[0] * p.normals[3 * i] + n[1] * p.normals[3 * i + 1] + n[2] * p.normals[3 * i + 2];
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        EXPECT_NEAR(dot / len, 1.0, 1e-5) << "triangle " << t / 3;
    }
}

// The distinct normals of a primitive, rounded.
std::set<rounded> normals_of(const gltf::primitive_mesh& p) {
    std::set<rounded> out;
    for (std::size_t v = 0; v < p.vertex_count(); ++v) {
        out.insert(round3({p.normals[3 * v], p.normals[3 * v + 1], p.normals[3 * v + 2]}));
    }
    return out;
}

std::set<rounded> positions_of(const gltf::primitive_mesh& p) {
    std::set<rounded> out;
    for (std::size_t v = 0; v < p.vertex_count(); ++v) {
        out.insert(round3({p.positions[3 * v], p.positions[3 * v + 1], p.positions[3 * v + 2]}));
    }
    return out;
}

TEST(Mesh, Box) {
    // box 0 0 0 4 2 1: six rectangles, 4 corners each (24 vertices), 2
    // triangles each (36 indices); the 8 corners {0,4} x {0,2} x {0,1} are
    // glTF {0,4} x {0,1} x {0,-2}; normals along the six axes.
    const auto m = one_solid_model(5, "brick", solid_of({1, 2, 3}, box_shape{0, 0, 0, 4, 2, 1}));
    const std::vector<gltf::primitive_mesh> mesh = gltf::mesh_of(m);
    ASSERT_EQ(mesh.size(), 1u);
    const gltf::primitive_mesh& p = mesh[0];
    EXPECT_EQ(p.col.r, 1);
    EXPECT_EQ(p.col.g, 2);
    EXPECT_EQ(p.col.b, 3);
    EXPECT_EQ(p.vertex_count(), 24u);
    EXPECT_EQ(p.indices.size(), 36u);
    expect_consistent(p);
    std::set<rounded> corners;
    for (long x : {0, 4000}) {
        for (long y : {0, 1000}) {
            for (long z : {0, -2000}) {
                corners.insert({x, y, z});
            }
        }
    }
    EXPECT_EQ(positions_of(p), corners);
    EXPECT_EQ(normals_of(p), (std::set<rounded>{{1000, 0, 0},
                                                {-1000, 0, 0},
                                                {0, 1000, 0},
                                                {0, -1000, 0},
                                                {0, 0, 1000},
                                                {0, 0, -1000}}));
    // Each normal points away from the box's centre (2, 0.5, -1): checked per
    // vertex, the vertex lies on the side of the centre its normal points to.
    for (std::size_t v = 0; v < p.vertex_count(); ++v) {
        const double d = (p.positions[3 * v] - 2) * p.normals[3 * v] +
                         (p.positions[3 * v + 1] - 0.5) * p.normals[3 * v + 1] +
                         (p.positions[3 * v + 2] + 1) * p.normals[3 * v + 2];
        EXPECT_GT(d, 0) << "vertex " << v;
    }
}

TEST(Mesh, Slope) {
    // slope 0 0 4 2 0 1 1 3 3: over x 0..4, y 0..2 from z 0 up to a top at
    // 1 on the south edge and 3 on the north edge: the plane z = 1 + y.
    // Four upright sides (quads, every corner is above the bottom), the
    // bottom, the top as two triangles: 4*4 + 4 + 3 + 3 = 26 vertices,
    // 4*2 + 2 + 1 + 1 = 12 triangles.
    const auto m =
        one_solid_model(6, "ramp", solid_of({9, 9, 9}, slope_shape{0, 0, 4, 2, 0, 1, 1, 3, 3}));
    const std::vector<gltf::primitive_mesh> mesh = gltf::mesh_of(m);
    ASSERT_EQ(mesh.size(), 1u);
    const gltf::primitive_mesh& p = mesh[0];
    EXPECT_EQ(p.vertex_count(), 26u);
    EXPECT_EQ(p.indices.size(), 36u);
    expect_consistent(p);
    // The top's normal: scene (0, -1, 1)/sqrt 2 (it faces up and south), glTF
    // (0, 1, 1)/sqrt 2; the four sides and the bottom along the axes.
    EXPECT_EQ(normals_of(p), (std::set<rounded>{{0, 707, 707},
                                                {1000, 0, 0},
                                                {-1000, 0, 0},
                                                {0, -1000, 0},
                                                {0, 0, 1000},
                                                {0, 0, -1000}}));
    // Corners: the bottom at glTF Y 0, the top corners at Y 1 (south, Z 0)
    // and 3 (north, Z -2).
    EXPECT_EQ(positions_of(p), (std::set<rounded>{{0, 0, 0},
                                                  {4000, 0, 0},
                                                  {0, 0, -2000},
                                                  {4000, 0, -2000},
                                                  {0, 1000, 0},
                                                  {4000, 1000, 0},
                                                  {0, 3000, -2000},
                                                  {4000, 3000, -2000}}));
}

TEST(Mesh, Arc) {
    // arc 0 0 1 2 0 90 0 1: a quarter ring from east to north, radius 1 to
    // 2, height 0 to 1. 90 / 15 = 6 steps of 15 degrees; per step top,
    // bottom, outer and inner wall (4 quads), plus the two end caps:
    // 6 * 16 + 2 * 4 = 104 vertices, 6 * 8 + 2 * 2 = 52 triangles.
    const auto m =
        one_solid_model(7, "curve", solid_of({9, 9, 9}, arc_shape{0, 0, 1, 2, 0, 90, 0, 1}));
    const std::vector<gltf::primitive_mesh> mesh = gltf::mesh_of(m);
    ASSERT_EQ(mesh.size(), 1u);
    const gltf::primitive_mesh& p = mesh[0];
    EXPECT_EQ(p.vertex_count(), 104u);
    EXPECT_EQ(p.indices.size(), 156u);
    expect_consistent(p);
    // Normals: top +Y, bottom -Y; the cap at 0 degrees faces scene -y (glTF
    // +Z), the cap at 90 degrees faces scene -x (glTF -X); the outer wall of
    // step k faces outwards along its middle angle m = 7.5 + 15k degrees,
    // scene (cos m, sin m, 0) = glTF (cos m, 0, -sin m); the inner wall the
    // other way.
    std::set<rounded> expected{{0, 1000, 0}, {0, -1000, 0}, {0, 0, 1000}, {-1000, 0, 0}};
    for (int k = 0; k < 6; ++k) {
        const double mid = (7.5 + 15 * k) * std::numbers::pi / 180;
        expected.insert(round3({std::cos(mid), 0, -std::sin(mid)}));
        expected.insert(round3({-std::cos(mid), 0, std::sin(mid)}));
    }
    EXPECT_EQ(normals_of(p), expected);
    // Every corner on one of the two circles, at height 0 or 1, in the
    // quarter between east (+X) and north (-Z).
    for (std::size_t v = 0; v < p.vertex_count(); ++v) {
        const double x = p.positions[3 * v];
        const double y = p.positions[3 * v + 1];
        const double z = p.positions[3 * v + 2];
        const double r = std::hypot(x, z);
        EXPECT_TRUE(std::abs(r - 1) < 1e-6 || std::abs(r - 2) < 1e-6) << "vertex " << v;
        EXPECT_TRUE(y == 0 || y == 1) << "vertex " << v;
        EXPECT_GE(x, -1e-6);
        EXPECT_LE(z, 1e-6);
    }
}

TEST(Mesh, OnePrimitivePerColourInOrderOfFirstUse) {
    // Colours red, blue, red: two primitives, red first with both red boxes
    // (48 vertices), then blue (24).
    scenefile::model m;
    m.number = 3;
    m.name = "two-tone";
    m.solids.push_back(solid_of({255, 0, 0}, box_shape{0, 0, 0, 1, 1, 1}));
    m.solids.push_back(solid_of({0, 0, 255}, box_shape{0, 0, 1, 1, 1, 2}));
    m.solids.push_back(solid_of({255, 0, 0}, box_shape{0, 0, 2, 1, 1, 3}));
    // A box without volume has no face of any area and adds nothing; its
    // colour then has no primitive.
    m.solids.push_back(solid_of({0, 255, 0}, box_shape{5, 5, 5, 5, 5, 5}));
    const std::vector<gltf::primitive_mesh> mesh = gltf::mesh_of(m);
    ASSERT_EQ(mesh.size(), 2u);
    EXPECT_EQ(mesh[0].col.r, 255);
    EXPECT_EQ(mesh[0].vertex_count(), 48u);
    EXPECT_EQ(mesh[1].col.b, 255);
    EXPECT_EQ(mesh[1].vertex_count(), 24u);
}

// ---- The document ---------------------------------------------------------

// A library of ours with two models: 42 "brick" (box 0 0 0 4 2 1 in
// (128, 10, 255)) and 43 "slab" (two boxes in two colours, the second
// colour the brick's).
scenefile::model_library test_library() {
    scenefile::model_library lib;
    lib.ours = true;
    lib.models[42] =
        one_solid_model(42, "brick", solid_of({128, 10, 255}, box_shape{0, 0, 0, 4, 2, 1}));
    scenefile::model slab;
    slab.number = 43;
    slab.name = "slab";
    slab.solids.push_back(solid_of({0, 0, 0}, box_shape{-1, -1, 0, 1, 1, 1}));
    slab.solids.push_back(solid_of({128, 10, 255}, box_shape{-1, -1, 1, 1, 1, 2}));
    lib.models[43] = slab;
    return lib;
}

scenefile::scene test_scene(std::vector<scenefile::scene_object> objects) {
    scenefile::scene s;
    s.light.ambient = 0.25;
    s.light.headlight = 0.75;
    s.light.directional = 0.5;
    s.light.lightdir[0] = -1;
    s.light.lightdir[1] = 0.4;
    s.light.lightdir[2] = 0.6;
    s.light.background[0] = 140;
    s.light.background[1] = 180;
    s.light.background[2] = 210;
    s.light.clfactors[0] = 1;
    s.light.clfactors[1] = 0.5;
    s.light.clfactors[2] = 0.125;
    s.objects = std::move(objects);
    return s;
}

TEST(Document, BoxTurnedByAQuarterHasItsCornersWhereComputed) {
    // Brick (x 0..4, y 0..2, z 0..1) at x 100, y 50, z 3, turned by pi/2
    // counter-clockwise seen from above: (x, y) becomes (-y, x), so it covers
    // x 100-2..100 = 98..100, y 50+0..50+4 = 50..54, z 3..4. In glTF axes:
    // X 98..100, Y 3..4, Z -54..-50. (Turned the wrong way it would cover
    // x 100..102, y 46..50; mirrored, x 98..100, y 46..50.)
    const auto doc = document(test_scene({object(42, 100, 50, 3, std::numbers::pi / 2, 8)}),
                              test_library(), "t");
    ASSERT_GE(doc.nodes.size(), 1u);
    std::set<rounded> expected;
    for (long x : {98000, 100000}) {
        for (long y : {3000, 4000}) {
            for (long z : {-54000, -50000}) {
                expected.insert({x, y, z});
            }
        }
    }
    EXPECT_EQ(placed_corners(doc, doc.nodes[0]), expected);
    // The model's corner (4, 2, 1) in particular: turned to (-2, 4, 1), placed
    // at (98, 54, 4), glTF (98, 4, -54).
    const vec3 corner = place(doc.nodes[0], gltf::to_gltf(4, 2, 1));
    expect_vec_near(corner, {98, 4, -54}, 1e-9);
}

TEST(Document, NodesMeshesAndMaterials) {
    const auto doc = document(test_scene({
                                  object(43, 0, 0, 0, 0, 20),
                                  object(42, 32, -64, 1.5, 3.142, 21),
                                  object(43, 64, 0, 0, 0, 22, 3),
                              }),
                              test_library(), "t");
    // Meshes in ascending model number, each used model once.
    ASSERT_EQ(doc.meshes.size(), 2u);
    EXPECT_EQ(doc.meshes[0].name, "42 brick");
    EXPECT_EQ(doc.meshes[1].name, "43 slab");
    // Each mesh says its model number in its extras, for readers that draw
    // by model without reading the name.
    EXPECT_EQ(doc.meshes[0].extras.Get("model").GetNumberAsInt(), 42);
    EXPECT_EQ(doc.meshes[1].extras.Get("model").GetNumberAsInt(), 43);
    EXPECT_EQ(doc.meshes[0].primitives.size(), 1u);
    EXPECT_EQ(doc.meshes[1].primitives.size(), 2u);
    // One node per object line in file order, then the light.
    ASSERT_EQ(doc.nodes.size(), 4u);
    EXPECT_EQ(doc.nodes[0].name, "43 slab, line 20");
    EXPECT_EQ(doc.nodes[1].name, "42 brick, line 21");
    EXPECT_EQ(doc.nodes[2].name, "43 slab, line 22");
    EXPECT_EQ(doc.nodes[3].name, "light");
    // The two slabs share one mesh.
    EXPECT_EQ(doc.nodes[0].mesh, 1);
    EXPECT_EQ(doc.nodes[1].mesh, 0);
    EXPECT_EQ(doc.nodes[2].mesh, 1);
    EXPECT_EQ(doc.nodes[3].mesh, -1);
    // Translation (x, z, -y): (32, 1.5, 64) for the brick; no rotation for
    // angle 0.
    EXPECT_EQ(doc.nodes[1].translation, (std::vector<double>{32, 1.5, 64}));
    EXPECT_TRUE(doc.nodes[0].rotation.empty());
    ASSERT_EQ(doc.nodes[1].rotation.size(), 4u);
    EXPECT_NEAR(doc.nodes[1].rotation[1], std::sin(3.142 / 2), 1e-15);
    EXPECT_NEAR(doc.nodes[1].rotation[3], std::cos(3.142 / 2), 1e-15);
    // The scene lists every node.
    ASSERT_EQ(doc.scenes.size(), 1u);
    EXPECT_EQ(doc.defaultScene, 0);
    EXPECT_EQ(doc.scenes[0].nodes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(doc.scenes[0].name, "t");

    // Materials by first use in the meshes: the brick's (128, 10, 255), then
    // the slab's black; the slab's second box reuses the brick's material.
    ASSERT_EQ(doc.materials.size(), 2u);
    EXPECT_EQ(doc.materials[0].name, "colour 128 10 255");
    EXPECT_EQ(doc.materials[1].name, "colour 0 0 0");
    EXPECT_EQ(doc.meshes[0].primitives[0].material, 0);
    EXPECT_EQ(doc.meshes[1].primitives[0].material, 1);
    EXPECT_EQ(doc.meshes[1].primitives[1].material, 0);
    // Base colour: 128 -> 0.2158605, 10 -> 0.0030353, 255 -> 1 (see
    // Frame.SrgbToLinear); opaque, not metallic, rough.
    const auto& pbr = doc.materials[0].pbrMetallicRoughness;
    ASSERT_EQ(pbr.baseColorFactor.size(), 4u);
    EXPECT_NEAR(pbr.baseColorFactor[0], 0.2158605001, 1e-10);
    EXPECT_NEAR(pbr.baseColorFactor[1], 0.0030352698, 1e-10);
    EXPECT_EQ(pbr.baseColorFactor[2], 1.0);
    EXPECT_EQ(pbr.baseColorFactor[3], 1.0);
    EXPECT_EQ(pbr.metallicFactor, 0.0);
    EXPECT_EQ(pbr.roughnessFactor, 1.0);
    EXPECT_EQ(doc.materials[0].alphaMode, "OPAQUE");
    EXPECT_FALSE(doc.materials[0].doubleSided);
}

TEST(Document, BufferLayout) {
    // Brick: 24 vertices, 36 indices. Buffer view 0 holds its positions
    // (24 * 12 = 288 bytes) and normals (288 bytes); view 1 its 16-bit
    // indices (72 bytes) at offset 576.
    const auto doc = document(test_scene({object(42, 0, 0, 0, 0, 8)}), test_library(), "t");
    ASSERT_EQ(doc.buffers.size(), 1u);
    ASSERT_EQ(doc.bufferViews.size(), 2u);
    EXPECT_EQ(doc.bufferViews[0].byteOffset, 0u);
    EXPECT_EQ(doc.bufferViews[0].byteLength, 576u);
    EXPECT_EQ(doc.bufferViews[0].target, 34962);
    // Shared by several accessors, the vertex view needs its stride: 3 floats.
    EXPECT_EQ(doc.bufferViews[0].byteStride, 12u);
    EXPECT_EQ(doc.bufferViews[1].byteStride, 0u);
    EXPECT_EQ(doc.bufferViews[1].byteOffset, 576u);
    EXPECT_EQ(doc.bufferViews[1].byteLength, 72u);
    EXPECT_EQ(doc.bufferViews[1].target, 34963);
    EXPECT_EQ(doc.buffers[0].data.size(), 648u);
    const tinygltf::Primitive& p = doc.meshes[0].primitives[0];
    const tinygltf::Accessor& pos = doc.accessors[p.attributes.at("POSITION")];
    EXPECT_EQ(pos.count, 24u);
    // Bounds of the positions: glTF X 0..4, Y 0..1, Z -2..0.
    EXPECT_EQ(pos.minValues, (std::vector<double>{0, 0, -2}));
    EXPECT_EQ(pos.maxValues, (std::vector<double>{4, 1, 0}));
    const tinygltf::Accessor& nor = doc.accessors[p.attributes.at("NORMAL")];
    EXPECT_EQ(nor.byteOffset, 288u);
    const tinygltf::Accessor& idx = doc.accessors[p.indices];
    EXPECT_EQ(idx.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    EXPECT_EQ(idx.count, 36u);
    const std::vector<std::uint32_t> indices = indices_of(doc, p.indices);
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 23u);
}

TEST(Document, SixteenBitIndicesServeAtMost65535Vertices) {
    // 16-bit indices keep 65535 (primitive restart) out of a mesh: a
    // primitive of 65536 vertices, whose last index is 65535, takes 32-bit
    // indices. A box has 24 vertices (six faces of four), a flat box 8 (its
    // bottom and top), a flat slope 10 (its bottom, and its top as two
    // triangles): 2730 * 24 + 2 * 8 = 65536, 2729 * 24 + 8 + 3 * 10 = 65534.
    struct index_case {
        int boxes, flat_boxes, flat_slopes;
        std::size_t vertices;
        int component;
    };
    for (const index_case& c :
         {index_case{2730, 2, 0, 65536, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
          index_case{2729, 1, 3, 65534, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}}) {
        SCOPED_TRACE(c.vertices);
        scenefile::model_library lib;
        lib.ours = true;
        scenefile::model& m = lib.models[7];
        m.number = 7;
        m.name = "many";
        for (int i = 0; i < c.boxes; ++i) {
            m.solids.push_back(solid_of({1, 2, 3}, box_shape{0, 0, 0, 1, 1, 1}));
        }
        for (int i = 0; i < c.flat_boxes; ++i) {
            m.solids.push_back(solid_of({1, 2, 3}, box_shape{0, 0, 2, 1, 1, 2}));
        }
        for (int i = 0; i < c.flat_slopes; ++i) {
            m.solids.push_back(solid_of({1, 2, 3}, slope_shape{0, 0, 1, 1, 3, 3, 3, 3, 3}));
        }
        const auto doc = document(test_scene({object(7, 0, 0, 0, 0, 8)}), lib, "t");
        ASSERT_EQ(doc.meshes.size(), 1u);
        ASSERT_EQ(doc.meshes[0].primitives.size(), 1u);
        const tinygltf::Primitive& p = doc.meshes[0].primitives[0];
        EXPECT_EQ(doc.accessors[p.attributes.at("POSITION")].count, c.vertices);
        EXPECT_EQ(doc.accessors[p.indices].componentType, c.component);
        const std::vector<std::uint32_t> indices = indices_of(doc, p.indices);
        EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), c.vertices - 1);
    }
}

TEST(Document, HeaderKeptInSceneExtras) {
    const auto doc = document(test_scene({}), test_library(), "t");
    const tinygltf::Value& e = doc.scenes.at(0).extras;
    ASSERT_TRUE(e.IsObject());
    EXPECT_EQ(e.Get("ambient").GetNumberAsDouble(), 0.25);
    EXPECT_EQ(e.Get("headlight").GetNumberAsDouble(), 0.75);
    EXPECT_EQ(e.Get("directional").GetNumberAsDouble(), 0.5);
    struct row {
        const char* key;
        double values[3];
    };
    const row rows[] = {
        {"lightdir", {-1, 0.4, 0.6}},
        {"background", {140, 180, 210}},
        {"clfactors", {1, 0.5, 0.125}},
    };
    for (const row& r : rows) {
        const tinygltf::Value& a = e.Get(r.key);
        ASSERT_TRUE(a.IsArray()) << r.key;
        ASSERT_EQ(a.ArrayLen(), 3u) << r.key;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.Get(k).GetNumberAsDouble(), r.values[k]) << r.key << " " << k;
        }
    }
    EXPECT_EQ(e.Keys().size(), 6u);
}

TEST(Document, DirectionalLight) {
    auto s = test_scene({});
    const auto doc = document(s, test_library(), "t");
    ASSERT_EQ(doc.lights.size(), 1u);
    EXPECT_EQ(doc.lights[0].type, "directional");
    EXPECT_EQ(doc.lights[0].intensity, 0.5);
    EXPECT_EQ(doc.lights[0].color, (std::vector<double>{1, 1, 1}));
    ASSERT_EQ(doc.nodes.size(), 1u);
    const tinygltf::Node& light = doc.nodes[0];
    EXPECT_EQ(light.extensions.at("KHR_lights_punctual").Get("light").Get<int>(), 0);
    // lightdir -1 0.4 0.6: the node turns -Z onto (1, -0.6, 0.4) / sqrt(1.52).
    const double n = std::sqrt(1.52);
    const quaternion q{light.rotation[0], light.rotation[1], light.rotation[2], light.rotation[3]};
    expect_vec_near(rotate(q, {0, 0, -1}), {1 / n, -0.6 / n, 0.4 / n});

    // A negative "directional" is no intensity a light may have: 0.
    s.light.directional = -2;
    EXPECT_EQ(document(s, test_library(), "t").lights[0].intensity, 0.0);
}

TEST(Document, Placeholders) {
    // Model 77 is not in the library: its objects show the placeholder, a
    // box of 32 by 32 from z 0 to 1 centred on the origin; model 42 stays the
    // library's brick. With a library that is not ours, 42 is a placeholder
    // too.
    const auto scene = test_scene({object(77, 0, 0, 0, 0, 8), object(42, 0, 0, 0, 0, 9)});
    const scenefile::model stand_in = scenefile::placeholder(77);
    const auto doc = document(scene, test_library(), "t");
    ASSERT_EQ(doc.meshes.size(), 2u);
    EXPECT_EQ(doc.meshes[0].name, "42 brick");
    EXPECT_EQ(doc.meshes[1].name, "77 " + stand_in.name);
    EXPECT_EQ(doc.nodes[0].name, "77 " + stand_in.name + ", line 8");
    const tinygltf::Primitive& p = doc.meshes[1].primitives.at(0);
    const tinygltf::Accessor& pos = doc.accessors[p.attributes.at("POSITION")];
    EXPECT_EQ(pos.minValues, (std::vector<double>{-16, 0, -16}));
    EXPECT_EQ(pos.maxValues, (std::vector<double>{16, 1, 16}));
    const scenefile::colour c = stand_in.solids.at(0).col;
    const auto& factor = doc.materials.at(p.material).pbrMetallicRoughness.baseColorFactor;
    EXPECT_EQ(factor[0], gltf::srgb_to_linear(c.r));
    EXPECT_EQ(factor[1], gltf::srgb_to_linear(c.g));
    EXPECT_EQ(factor[2], gltf::srgb_to_linear(c.b));

    scenefile::model_library foreign;
    foreign.ours = false;
    const auto all = document(scene, foreign, "t");
    ASSERT_EQ(all.meshes.size(), 2u);
    EXPECT_EQ(all.meshes[0].name, "42 " + scenefile::placeholder(42).name);
    EXPECT_EQ(all.meshes[1].name, "77 " + stand_in.name);
}

TEST(Document, ModelWithoutFacesHasNoMesh) {
    scenefile::model_library lib = test_library();
    // A box that is only an upright line: none of its six sides has area.
    lib.models[5] = one_solid_model(5, "line", solid_of({1, 1, 1}, box_shape{0, 0, 0, 0, 0, 1}));
    lib.models[6] = scenefile::model{6, "empty", {}};
    const auto doc = document(test_scene({object(5, 0, 0, 0, 0, 8), object(6, 1, 1, 1, 0, 9),
                                          object(42, 0, 0, 0, 0, 10)}),
                              lib, "t");
    ASSERT_EQ(doc.meshes.size(), 1u);
    EXPECT_EQ(doc.nodes[0].mesh, -1);
    EXPECT_EQ(doc.nodes[1].mesh, -1);
    EXPECT_EQ(doc.nodes[1].name, "6 empty, line 9");
    EXPECT_EQ(doc.nodes[2].mesh, 0);
}

TEST(Document, NumbersAreWrittenExactly) {
    // Numbers of at most three decimals, as a scene file has them, are
    // written with those decimals; others with enough digits to read back as
    // the same double. The brick at x 334.5, y -20.125, z 11.25 has the
    // translation (334.5, 11.25, 20.125); at x 0.1234 (four decimals),
    // y 1e-7, z -0.001 it has (0.1234, -0.001, -1e-7).
    const std::string bytes = gltf::glb_bytes(
        test_scene({object(42, 334.5, -20.125, 11.25, 0, 8), object(42, 0.1234, 1e-7, -0.001, 0, 9),
                    object(42, 999999.999, -0.5, 0.05, 0, 10)}),
        test_library(), "t");
    EXPECT_NE(bytes.find("\"translation\":[334.5,11.25,20.125]"), std::string::npos);
    EXPECT_NE(bytes.find("\"translation\":[999999.999,0.05,0.5]"), std::string::npos);
    tinygltf::Model doc;
    std::string error;
    ASSERT_TRUE(gltf::load_glb(bytes, doc, error)) << error;
    EXPECT_EQ(doc.nodes[0].translation, (std::vector<double>{334.5, 11.25, 20.125}));
    EXPECT_EQ(doc.nodes[1].translation, (std::vector<double>{0.1234, -0.001, -1e-7}));
    EXPECT_EQ(doc.nodes[2].translation, (std::vector<double>{999999.999, 0.05, 0.5}));
}

TEST(Document, EqualAnglesShareOneRotationText) {
    // Two objects turned by 1.571 and one by 3.142: the rotations read back
    // as the quaternions of their own angles.
    const auto doc =
        document(test_scene({object(42, 0, 0, 0, 1.571, 8), object(42, 0, 0, 0, 3.142, 9),
                             object(42, 0, 0, 0, 1.571, 10)}),
                 test_library(), "t");
    for (int i : {0, 2}) {
        EXPECT_EQ(doc.nodes[i].rotation[1], std::sin(1.571 / 2));
        EXPECT_EQ(doc.nodes[i].rotation[3], std::cos(1.571 / 2));
    }
    EXPECT_EQ(doc.nodes[1].rotation[1], std::sin(3.142 / 2));
    EXPECT_EQ(doc.nodes[1].rotation[3], std::cos(3.142 / 2));
}

TEST(Document, TextsArePrintableAscii) {
    EXPECT_EQ(gltf::printable("a b~"), "a b~");
    EXPECT_EQ(gltf::printable(std::string("x\ty\x7f\xc3\xa9\0z", 8)), "x?y????z");
    scenefile::model_library lib = test_library();
    lib.models[42].name = "br\xffick";
    const auto doc = document(test_scene({object(42, 0, 0, 0, 0, 8)}), lib, "sc\xe8ne.scene");
    EXPECT_EQ(doc.meshes[0].name, "42 br?ick");
    EXPECT_EQ(doc.nodes[0].name, "42 br?ick, line 8");
    EXPECT_EQ(doc.scenes[0].name, "sc?ne.scene");
}

// ---- The .glb bytes -------------------------------------------------------

std::uint32_t u32_at(const std::string& bytes, std::size_t offset) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

TEST(Glb, HeaderChunksAndRoundTrip) {
    const std::string bytes = gltf::glb_bytes(
        test_scene({object(42, 1, 2, 3, 0, 8), object(43, 4, 5, 6, 1, 9)}), test_library(), "t");
    // Header: magic "glTF", version 2, total length; then the JSON chunk
    // (type "JSON") and the binary chunk (type "BIN\0"), each 4-aligned.
    ASSERT_GE(bytes.size(), 28u);
    EXPECT_EQ(bytes.substr(0, 4), "glTF");
    EXPECT_EQ(u32_at(bytes, 4), 2u);
    EXPECT_EQ(u32_at(bytes, 8), bytes.size());
    const std::uint32_t json_length = u32_at(bytes, 12);
    EXPECT_EQ(bytes.substr(16, 4), "JSON");
    EXPECT_EQ(json_length % 4, 0u);
    const std::size_t bin = 20 + json_length;
    ASSERT_LE(bin + 8, bytes.size());
    EXPECT_EQ(bytes.substr(bin + 4, 4), std::string("BIN\0", 4));
    const std::uint32_t bin_length = u32_at(bytes, bin);
    EXPECT_EQ(bin + 8 + bin_length, bytes.size());
    // Brick 24 vertices, slab 2 * 24: 72 positions and 72 normals of 12
    // bytes; 36 + 2 * 36 indices of 2 bytes: 1728 + 216 = 1944 bytes.
    EXPECT_EQ(bin_length, 1944u);
    const std::string json = bytes.substr(20, json_length);
    EXPECT_NE(json.find("\"extensionsUsed\":[\"KHR_lights_punctual\"]"), std::string::npos);
    // Whole numbers are written as integers: the brick at x 1, y 2, z 3.
    EXPECT_NE(json.find("\"translation\":[1,3,-2]"), std::string::npos);
    // The JSON chunk is padded with blanks (fewer than 4) behind the document.
    const std::size_t end = json.rfind('}') + 1;
    EXPECT_LT(json.size() - end, 4u);
    EXPECT_EQ(json.find_first_not_of(' ', end), std::string::npos);

    tinygltf::Model back;
    std::string err;
    ASSERT_TRUE(gltf::load_glb(bytes, back, err)) << err;
    // Header values with at most three decimals are written as such.
    EXPECT_NE(json.find("\"clfactors\":[1,0.5,0.125]"), std::string::npos);
    EXPECT_EQ(back.nodes.size(), 3u);
    EXPECT_EQ(back.meshes.size(), 2u);
    EXPECT_EQ(back.lights.size(), 1u);
    EXPECT_EQ(back.nodes[1].name, "43 slab, line 9");
    EXPECT_EQ(back.nodes[1].translation, (std::vector<double>{4, 6, -5}));
    EXPECT_EQ(back.buffers[0].data.size(), 1944u);
    EXPECT_EQ(back.scenes[0].extras.Get("clfactors").Get(2).GetNumberAsDouble(), 0.125);
}

} // namespace

namespace {

TEST(GlbReader, SaysWhyAFileDoesNotLoad) {
    // The reader of the tests must not pass a broken file off silently: a
    // file cut after its header fails with the library's message.
    const std::string glb = gltf::glb_bytes(test_scene({}), test_library(), "t");
    tinygltf::Model doc;
    std::string error;
    EXPECT_FALSE(gltf::load_glb(glb.substr(0, 20), doc, error));
    EXPECT_NE(error, "");
    // The whole file loads without an error or a warning.
    EXPECT_TRUE(gltf::load_glb(glb, doc, error)) << error;
    EXPECT_EQ(error, "");
}

} // namespace
