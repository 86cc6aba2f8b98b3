// Unit tests of scene2svg's picture: every object line drawn from its model's
// solids in the scene's model library, seen from above. (Reading the scene
// file and its library is tested in scenefile_test.cpp.)
#include "platform/failure.h"
#include "preview/svg_drawing.h"
#include "scenefile/model_library.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using preview::draw_svg;
using scenefile::scene_object;

constexpr double pi = std::numbers::pi;

// A small library of our format; each model says what a test looks for.
const std::string library_text = "models 7\n"
                                 "model 8 start\n"
                                 "colour 200 0 0\n"
                                 "box -6 -16 0 6 16 0.5\n"
                                 "end\n"
                                 // An arrow from the centre to the north edge.
                                 "model 9 arrow\n"
                                 "colour 0 0 200\n"
                                 "box -1 0 0 1 16 1\n"
                                 "end\n"
                                 // The higher solid first: drawn last all the same.
                                 "model 10 road\n"
                                 "colour 255 255 255\n"
                                 "box -1 -8 0.5 1 8 0.6\n"
                                 "colour 100 100 100\n"
                                 "box -6 -16 0 6 16 0.5\n"
                                 "end\n"
                                 "model 11 bend\n"
                                 "colour 100 100 100\n"
                                 "arc 16 -16 10 22 90 180 0 0.5\n"
                                 "end\n"
                                 "model 17 ramp\n"
                                 "colour 90 90 90\n"
                                 "slope -6 -16 6 16 0 0 0 10 10\n"
                                 "end\n"
                                 "model 82 ground\n"
                                 "colour 0 160 0\n"
                                 "box -16 -16 -2 16 16 0\n"
                                 "end\n"
                                 "model 118 plate\n"
                                 "colour 60 110 170\n"
                                 "box -100 -100 -4 100 100 0\n"
                                 "end\n";

const scenefile::model_library& library() {
    static const scenefile::model_library lib =
        scenefile::parse_library(library_text, "t.scene", 7);
    return lib;
}

std::string draw(const std::vector<scene_object>& objects, std::string_view title = "t.scene") {
    return draw_svg(objects, library(), title, "t.scene");
}

scene_object at(int model, double x, double y, double angle = 0, double z = 0) {
    return {model, z, x, y, angle, 1, 0};
}

// One drawn object line: its element's class and transform, and the
// polygons of the group in <defs> it places.
struct drawn {
    int model = 0;
    bool leading = false;
    double tx = 0, ty = 0, degrees = 0;
    std::string element;             // the <use> element
    std::string id;                  // of the group it places
    std::vector<std::string> points; // each polygon's points attribute
    std::vector<std::string> fills;  // and its fill
};

// The groups of <defs> by their id: each one's polygons.
std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>>
definitions_of(const std::string& svg) {
    static const std::regex group(R"re(<g id="([^"]+)">((?:<polygon [^>]*/>)*)</g>)re");
    static const std::regex polygon(R"re(<polygon points="([^"]*)" fill="([^"]*)"/>)re");
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> out;
    const std::size_t end = svg.find("</defs>");
    const std::string defs = svg.substr(0, end == std::string::npos ? 0 : end);
    for (auto it = std::sregex_iterator(defs.begin(), defs.end(), group);
         it != std::sregex_iterator(); ++it) {
        auto& [points, fills] = out[(*it)[1]];
        const std::string polygons = (*it)[2];
        for (auto p = std::sregex_iterator(polygons.begin(), polygons.end(), polygon);
             p != std::sregex_iterator(); ++p) {
            points.push_back((*p)[1]);
            fills.push_back((*p)[2]);
        }
    }
    return out;
}

std::vector<drawn> shapes_of(const std::string& svg) {
    static const std::regex re(R"re(<use class="obj m(-?\d+)( lead)?" )re"
                               R"re(transform="translate\((\S+) (\S+)\) rotate\((\S+)\)"[^>]*)re"
                               R"re( href="#([^"]+)"/>)re");
    const auto defs = definitions_of(svg);
    std::vector<drawn> out;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        drawn d{std::stoi(m[1]),
                m[2].matched,
                std::stod(m[3]),
                std::stod(m[4]),
                std::stod(m[5]),
                m[0].str(),
                m[6].str(),
                {},
                {}};
        const auto def = defs.find(d.id);
        if (def == defs.end()) {
            ADD_FAILURE() << "no group " << d.id << " in <defs>";
        } else {
            d.points = def->second.first;
            d.fills = def->second.second;
        }
        out.push_back(d);
    }
    return out;
}

// The scene group "matrix(1 0 0 -1 e f)": scene (x, y) is drawn at (x + e, f - y).
struct flip {
    double e = 0, f = 0;
};

flip flip_of(const std::string& svg) {
    static const std::regex re(R"re(<g transform="matrix\(1 0 0 -1 (\S+) (\S+)\)">)re");
    std::smatch m;
    if (!std::regex_search(svg, m, re)) {
        ADD_FAILURE() << "no scene group with a y flip";
        return {};
    }
    return {std::stod(m[1]), std::stod(m[2])};
}

struct point {
    double x, y;
};

// Where the point (px, py) of the shape's own frame lands on the canvas.
point canvas(const drawn& d, const flip& g, double px, double py) {
    const double a = d.degrees * pi / 180;
    const double sx = d.tx + px * std::cos(a) - py * std::sin(a);
    const double sy = d.ty + px * std::sin(a) + py * std::cos(a);
    return {sx + g.e, g.f - sy};
}

std::vector<point> points_of(const std::string& attribute) {
    std::vector<point> out;
    static const std::regex re(R"re((-?[0-9.]+),(-?[0-9.]+))re");
    for (auto it = std::sregex_iterator(attribute.begin(), attribute.end(), re);
         it != std::sregex_iterator(); ++it) {
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    }
    return out;
}

const drawn* find_model(const std::vector<drawn>& shapes, int model) {
    for (const drawn& d : shapes) {
        if (d.model == model) {
            return &d;
        }
    }
    return nullptr;
}

TEST(PreviewDrawTest, DrawsOneGroupPerObjectLineFromItsModelsSolids) {
    // File order: the leading line, then models of the library mixed, one
    // model the library does not define.
    const std::vector<scene_object> objects = {at(118, 480, 480), at(10, 0, 0),    at(82, 0, 0),
                                               at(8, 0, 32),      at(82, 32, 0),   at(11, 0, 64),
                                               at(17, 32, 64),    at(4242, 64, 64)};
    const std::string svg = draw(objects);
    const std::vector<drawn> shapes = shapes_of(svg);
    ASSERT_EQ(shapes.size(), objects.size());
    std::multiset<int> models;
    int leading = 0;
    for (const drawn& d : shapes) {
        models.insert(d.model);
        leading += d.leading ? 1 : 0;
    }
    EXPECT_EQ(models, (std::multiset<int>{8, 10, 11, 17, 82, 82, 118, 4242}));
    EXPECT_EQ(leading, 1);
    EXPECT_TRUE(find_model(shapes, 118)->leading);
    EXPECT_NE(find_model(shapes, 118)->element.find("stroke-dasharray"), std::string::npos);

    struct outline_case {
        int model;
        std::vector<std::string> points;
        std::vector<std::string> fills; // unshaded: every top of these lies in one level
    };
    const std::vector<outline_case> outlines = {
        // The road first (top 0.5), then the middle line (top 0.6) on it.
        {10, {"-6,-16 6,-16 6,16 -6,16", "-1,-8 1,-8 1,8 -1,8"}, {}},
        // The bend: 16 + 22 cos t, -16 + 22 sin t for t = 90, 105, ... 180, then
        // 10 instead of 22 back from 180 to 90. cos 105 = -0.258819, sin 105 =
        // 0.965926: (10.306, 5.25); cos 135 = -0.707107: (0.444, -0.444).
        {11,
         {"16,6 10.306,5.25 5,3.053 0.444,-0.444 -3.053,-5 -5.25,-10.306 -6,-16 "
          "6,-16 6.341,-13.412 7.34,-11 8.929,-8.929 11,-7.34 13.412,-6.341 16,-6"},
         {}},
        // The slope's top: two triangles split from the south-west to the
        // north-east corner.
        {17, {"-6,-16 6,-16 6,16", "-6,-16 6,16 -6,16"}, {}},
        // A placeholder: one whole cell.
        {4242, {"-16,-16 16,-16 16,16 -16,16"}, {}},
    };
    for (const outline_case& c : outlines) {
        SCOPED_TRACE(c.model);
        const drawn* d = find_model(shapes, c.model);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->points, c.points);
    }
    // The start element gets a ring around it, and nothing else does.
    EXPECT_EQ(std::regex_search(svg, std::regex(R"re(<circle class="mark" cx="0" cy="32")re")),
              true);
    EXPECT_EQ(svg.find("class=\"mark\""), svg.rfind("class=\"mark\""));
}

TEST(PreviewDrawTest, DrawsLowerObjectsFirst) {
    // The ground comes after the road in the file, but its top (z 0) is below
    // the road's (0.6): it is drawn first. The plate, 4 lower, before both.
    const std::string svg = draw({at(10, 0, 0), at(82, 0, 0), at(118, 0, 0, 0, -4)});
    const std::vector<drawn> shapes = shapes_of(svg);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].model, 118);
    EXPECT_EQ(shapes[1].model, 82);
    EXPECT_EQ(shapes[2].model, 10);
    // Objects whose tops tie keep the file's order.
    const std::vector<drawn> ties =
        shapes_of(draw({at(82, 32, 0), at(10, 0, 0, 0, -0.6), at(82, 0, 0)}));
    ASSERT_EQ(ties.size(), 3u);
    EXPECT_EQ(ties[0].tx, 32);
    EXPECT_EQ(ties[1].model, 10);
    EXPECT_EQ(ties[2].tx, 0);
    EXPECT_EQ(ties[2].model, 82);
}

TEST(PreviewDrawTest, MarksTheLeadingLineWhateverItsModel) {
    const std::vector<drawn> shapes = shapes_of(draw({at(10, 0, 0), at(10, 0, 32)}));
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_TRUE(shapes[0].leading);
    EXPECT_FALSE(shapes[1].leading);
    EXPECT_NE(shapes[0].element.find("stroke-dasharray"), std::string::npos);
    EXPECT_EQ(shapes[1].element.find("stroke-dasharray"), std::string::npos);
}

TEST(PreviewDrawTest, PlacesEachShapeAtItsXAcrossAndItsYUp) {
    // z is the first coordinate of an object line; it must not move a shape.
    const std::vector<scene_object> objects = {at(82, 0, 0), at(10, 64, 32, 0, 100),
                                               at(17, -32, -96, 0, -50)};
    const std::string svg = draw(objects);
    const std::vector<drawn> shapes = shapes_of(svg);
    const flip g = flip_of(svg);
    ASSERT_EQ(shapes.size(), 3u);
    const point origin = canvas(*find_model(shapes, 82), g, 0, 0);
    struct expectation {
        int model;
        double dx, dy; // canvas offset from the shape at (0, 0); canvas y grows downwards
    };
    for (const expectation& e : {expectation{10, 64, -32}, expectation{17, -32, 96}}) {
        SCOPED_TRACE(e.model);
        const point p = canvas(*find_model(shapes, e.model), g, 0, 0);
        EXPECT_NEAR(p.x - origin.x, e.dx, 1e-9);
        EXPECT_NEAR(p.y - origin.y, e.dy, 1e-9);
    }
}

TEST(PreviewDrawTest, TurnsEachShapeCounterClockwiseByItsAngle) {
    // The arrow points to the north of its own frame, to (0, 16). Turned
    // counter-clockwise seen from above, north goes to west, then south, east.
    struct turn {
        double angle;
        double dx, dy; // where the arrow's tip lands, from its centre, on the canvas
    };
    const std::vector<turn> turns = {
        {0, 0, -16},
        {pi / 2, -16, 0},
        {pi, 0, 16},
        {-pi / 2, 16, 0},
        {3 * pi / 2, 16, 0},
        {2 * pi, 0, -16},
        {4 * pi + pi / 2, -16, 0},
    };
    for (const turn& t : turns) {
        SCOPED_TRACE(t.angle);
        const std::string svg = draw({at(82, 0, 0), at(9, 100, -50, t.angle)});
        const std::vector<drawn> shapes = shapes_of(svg);
        const drawn* arrow = find_model(shapes, 9);
        ASSERT_NE(arrow, nullptr);
        ASSERT_EQ(arrow->points.size(), 1u);
        EXPECT_EQ(arrow->points[0], "-1,0 1,0 1,16 -1,16");
        const flip g = flip_of(svg);
        const point centre = canvas(*arrow, g, 0, 0);
        const point tip = canvas(*arrow, g, 0, 16);
        // Angles are written with three decimals of a degree.
        EXPECT_NEAR(tip.x - centre.x, t.dx, 0.001);
        EXPECT_NEAR(tip.y - centre.y, t.dy, 0.001);
    }
}

TEST(PreviewDrawTest, KeepsEveryOutlineInsideThePicture) {
    // The plate reaches 100 * sqrt 2 = 141.4 from its centre when turned by
    // 45 degrees. The bend's outline runs from x -6 (16 - 22, at 180 degrees)
    // to 16 in its own frame; turned half a turn it reaches 16 west.
    const std::vector<scene_object> objects = {at(82, -1000, 700), at(82, 250, -333.5),
                                               at(10, 40, 40, 0.785), at(118, 600, 0, pi / 4),
                                               at(11, -1200, 0, pi)};
    const std::string svg = draw(objects);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(viewBox="0 0 (\S+) (\S+)")re")));
    const double width = std::stod(m[1]);
    const double height = std::stod(m[2]);
    const flip g = flip_of(svg);
    double east = 0, west = width;
    for (const drawn& d : shapes_of(svg)) {
        SCOPED_TRACE(d.element);
        for (const std::string& polygon : d.points) {
            for (const point corner : points_of(polygon)) {
                const point p = canvas(d, g, corner.x, corner.y);
                EXPECT_GE(p.x, 0);
                EXPECT_LE(p.x, width);
                EXPECT_GE(p.y, 0);
                EXPECT_LE(p.y, height);
                east = std::max(east, p.x);
                west = std::min(west, p.x);
            }
        }
    }
    // The picture spans from the bend's west end, 1200 + 16 west of 0, to the
    // plate's east corner, 600 + 141.42 east of it: 1957.42 scene units.
    EXPECT_NEAR(east - west, 1216 + 741.421, 0.01);
}

TEST(PreviewDrawTest, WritesNumbersWithAtMostThreeDecimalsAndNoExponent) {
    struct number_case {
        double x;
        const char* written;
    };
    const std::vector<number_case> cases = {
        {-76, "-76"},
        {334.5, "334.5"},
        {0.25, "0.25"},
        {1.0 / 3, "0.333"},
        {0.0004, "0"},
        {-0.0004, "0"},
        {123456.789, "123456.789"},
        {100000000, "100000000"},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::vector<drawn> shapes = shapes_of(draw({at(82, c.x, 0)}));
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_NE(shapes[0].element.find(std::string("translate(") + c.written + " 0)"),
                  std::string::npos);
    }
}

// The reference for every number of the picture: to_chars with three
// decimals, trailing zeros and a trailing point dropped, "-0" written "0".
std::string reference_number(double v) {
    char buf[400];
    char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3).ptr;
    std::string s(buf, end);
    while (s.back() == '0') {
        s.pop_back();
    }
    if (s.back() == '.') {
        s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

TEST(PreviewDrawTest, WritesEveryNumberAsToCharsRoundsIt) {
    // Positions of every size a scene may hold, ties of the third decimal
    // (0.0625 is exact; 0.0005 and 2.0005 are not), their neighbours, and
    // random doubles; each must be written as to_chars rounds it.
    std::vector<double> values = {
        0,          -0.0,   0.0005, -0.0005, 0.0625,          2.0005,      1.0625, -1.0625,
        0.00049999, 0.0015, 1e10,   -1e10,   9999999999.9995, 123456.7895, 0.1,    -76.005};
    for (const double v : std::vector<double>(values)) {
        values.push_back(std::nextafter(v, 1e300));
        values.push_back(std::nextafter(v, -1e300));
    }
    std::mt19937_64 random(5);
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::pow(10.0, static_cast<double>(random() % 14) - 3);
        const double v = static_cast<double>(random() % 2000000001) / 1e9 - 1; // -1 .. 1
        values.push_back(v * magnitude);
        // Values of three decimals, as scene files hold them.
        values.push_back(
            static_cast<double>(static_cast<std::int64_t>(random() % 2000000000) - 1000000000) /
            1000);
    }
    std::vector<scene_object> objects;
    for (const double v : values) {
        objects.push_back(at(82, v, 0));
    }
    const std::vector<drawn> shapes = shapes_of(draw(objects));
    ASSERT_EQ(shapes.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string want = "translate(" + reference_number(values[i]) + " 0)";
        ASSERT_NE(shapes[i].element.find(want), std::string::npos)
            << std::hexfloat << values[i] << ": " << shapes[i].element;
    }
}

TEST(PreviewDrawTest, ObjectsShareAGroupWhenTheirShadingIsTheSame) {
    // The slope (top triangles at mean heights 10/3 and 20/3) at z 0 and 0;
    // ground (top 0) at z 0, 10 and 0: levels of the range 0 .. 10. The two
    // slopes at one height share a group; ground at 10 needs its own.
    const std::string svg =
        draw({at(17, 0, 0), at(17, 32, 0), at(82, 0, 32), at(82, 32, 32, 0, 10), at(82, 64, 32)});
    const std::vector<drawn> shapes = shapes_of(svg);
    ASSERT_EQ(shapes.size(), 5u);
    std::map<int, std::set<std::string>> groups;
    for (const drawn& d : shapes) {
        groups[d.model].insert(d.id);
    }
    EXPECT_EQ(groups[17], (std::set<std::string>{"m17-0"}));
    EXPECT_EQ(groups[82], (std::set<std::string>{"m82-0", "m82-1"}));
    EXPECT_EQ(definitions_of(svg).size(), 3u);
}

TEST(PreviewDrawTest, TheExtentIsTheTurnedOutlinesWhateverTheirNumberOfPoints) {
    // A wheel off its centre (a whole turn of arc: 25 points on its outer
    // circle, more than a hull is searched through point by point) and a
    // box, turned by many angles: the picture's scene part reaches exactly
    // to the outmost corner each way, a margin (24) from the left edge and
    // the title (40) from the top.
    const scenefile::model_library lib =
        scenefile::parse_library("models 1\nmodel 12 wheel\ncolour 1 2 3\narc 5 3 10 20 0 360 0 "
                                 "1\nbox 30 -2 0 34 2 1\nend\n",
                                 "t.scene", 7);
    std::vector<scene_object> objects;
    for (int k = 0; k < 60; ++k) {
        objects.push_back(at(12, 97.0 * (k % 7), 61.0 * (k / 7), 0.37 * k - 9));
    }
    const std::string svg = draw_svg(objects, lib, "t.scene", "t.scene");
    const flip g = flip_of(svg);
    double west = 1e300, east = -1e300, north = 1e300;
    for (const drawn& d : shapes_of(svg)) {
        for (const std::string& polygon : d.points) {
            for (const point corner : points_of(polygon)) {
                const point p = canvas(d, g, corner.x, corner.y);
                west = std::min(west, p.x);
                east = std::max(east, p.x);
                north = std::min(north, p.y);
            }
        }
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(viewBox="0 0 (\S+) (\S+)")re")));
    // The legend starts a margin right of the scene and is 320 wide.
    const double scene_width = std::stod(m[1]) - 24 - 24 - 320;
    EXPECT_NEAR(west, 24, 0.01);
    EXPECT_NEAR(east - west, scene_width, 0.01);
    EXPECT_NEAR(north, 40, 0.01);
}

TEST(PreviewDrawTest, ShowsHigherSolidsLighter) {
    // Ground tops at z 0 and 10, the range of the scene: levels 0 and 20 of
    // 20. The top level mixes 40 % white in: 160 + 0.4 * 95 = 198,
    // 0 + 0.4 * 255 = 102.
    const std::vector<drawn> ground =
        shapes_of(draw({at(82, 0, 0, 0, 0), at(82, 32, 0, 0, 10), at(82, 64, 0, 0, 0)}));
    ASSERT_EQ(ground.size(), 3u);
    EXPECT_EQ(ground[0].fills, std::vector<std::string>{"#00a000"});
    EXPECT_EQ(ground[1].fills, std::vector<std::string>{"#00a000"});
    EXPECT_EQ(ground[2].fills, std::vector<std::string>{"#66c666"});
    // A slope 0 to 10 beside ground with its top at 0: the top triangles
    // stand at mean heights 10 / 3 and 20 / 3, the range is 0 to 20 / 3, so
    // levels 10 and 20: 90 + 165 * 0.2 = 123 (#7b7b7b) and 90 + 165 * 0.4 =
    // 156 (#9c9c9c).
    const std::vector<drawn> ramp = shapes_of(draw({at(82, 0, 0), at(17, 0, 0)}));
    ASSERT_EQ(ramp.size(), 2u);
    EXPECT_EQ(ramp[1].fills, (std::vector<std::string>{"#7b7b7b", "#9c9c9c"}));
    // The same range lifted by 2: the same levels.
    const std::vector<drawn> lifted =
        shapes_of(draw({at(82, 0, 0, 0, 2), at(82, 32, 0, 0, 12), at(82, 64, 0, 0, 7)}));
    ASSERT_EQ(lifted.size(), 3u);
    EXPECT_EQ(lifted[0].fills, std::vector<std::string>{"#00a000"});
    // Level 10: 160 + 0.2 * 95 = 179, 0.2 * 255 = 51.
    EXPECT_EQ(lifted[1].fills, std::vector<std::string>{"#33b333"});
    EXPECT_EQ(lifted[2].fills, std::vector<std::string>{"#66c666"});
    // Everything at one height: no shading.
    const std::vector<drawn> flat = shapes_of(draw({at(82, 0, 0, 0, 5), at(82, 32, 0, 0, 5)}));
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[1].fills, std::vector<std::string>{"#00a000"});
}

TEST(PreviewDrawTest, TheHighestLevelHasAShadingOfItsOwn) {
    // Ground at z 19, 20 and 0: levels 19, 20 and 0 of the range 0 .. 20.
    // The objects at 19 and 20 differ only in the top level, and the one at
    // 19 comes first: the one at 20 must not take its group. Level 19 mixes
    // 38 % white in: 0.38 * 255 = 96.9 (97, 0x61), 160 + 0.38 * 95 = 196.1
    // (196, 0xc4); level 20 40 %: 102 (0x66), 198 (0xc6).
    const std::vector<drawn> ground =
        shapes_of(draw({at(82, 0, 0, 0, 19), at(82, 32, 0, 0, 20), at(82, 64, 0, 0, 0)}));
    ASSERT_EQ(ground.size(), 3u); // drawn from the lowest top up
    EXPECT_EQ(ground[0].fills, std::vector<std::string>{"#00a000"});
    EXPECT_EQ(ground[1].fills, std::vector<std::string>{"#61c461"});
    EXPECT_EQ(ground[2].fills, std::vector<std::string>{"#66c666"});
    EXPECT_NE(ground[1].id, ground[2].id);
}

TEST(PreviewDrawTest, ASolidMadeWithoutAColourIsBlack) {
    // A library never has one (a box before the first "colour" line is
    // refused); a model made in code may.
    scenefile::model_library lib;
    lib.ours = true;
    scenefile::model& m = lib.models[5];
    m.number = 5;
    m.name = "uncoloured";
    scenefile::solid box;
    box.shape = scenefile::box_shape{-1, -1, 0, 1, 1, 1};
    m.solids.push_back(box);
    const std::vector<drawn> shapes = shapes_of(draw_svg({at(5, 0, 0)}, lib, "t", "t"));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].fills, std::vector<std::string>{"#000000"});
}

TEST(PreviewDrawTest, TitlesWithTheObjectCountAndNamesEachModelFromTheLibrary) {
    const std::string svg =
        draw({at(118, 0, 0), at(82, 0, 0), at(82, 32, 0), at(8, 0, 0), at(4242, 0, 0)});
    EXPECT_NE(svg.find(">t.scene: 5 objects, "), std::string::npos);
    for (const char* entry :
         {">8 start: 1<", ">82 ground: 2<", ">118 plate: 1<", ">4242 placeholder: 1<"}) {
        SCOPED_TRACE(entry);
        const std::size_t first = svg.find(entry);
        EXPECT_NE(first, std::string::npos);
        EXPECT_EQ(first, svg.rfind(entry));
    }
    // Each legend key in the colour of the model's first solid.
    EXPECT_NE(svg.find(R"(class="key m82" x=")"), std::string::npos);
    EXPECT_TRUE(std::regex_search(svg, std::regex(R"re(class="key m8" [^>]*fill="#c80000")re")));
    EXPECT_TRUE(std::regex_search(svg, std::regex(R"re(class="key m118" [^>]*fill="#3c6eaa")re")));
}

TEST(PreviewDrawTest, ExplainsOnlyWhatThePictureShows) {
    struct legend_case {
        const char* name;
        std::vector<scene_object> objects;
        bool dashed, ring, lighter, grid;
    };
    const std::vector<legend_case> cases = {
        {"no objects", {}, false, false, false, true},
        {"no start, one height", {at(82, 0, 0)}, true, false, false, true},
        // The start's top (0.5) level with the ground's (0).
        {"a start", {at(82, 0, 0), at(8, 0, 0, 0, -0.5)}, true, true, false, true},
        {"a start 0.5 above the ground", {at(82, 0, 0), at(8, 0, 0)}, true, true, true, true},
        {"two heights", {at(82, 0, 0), at(82, 32, 0, 0, 1)}, true, false, true, true},
        // Wider than a thousand cells: no grid. Exactly a thousand: -16 to
        // 31984 is 32000 units.
        {"too wide for a grid", {at(82, 0, 0), at(82, 40000, 0)}, true, false, false, false},
        {"a thousand cells wide", {at(82, 0, 0), at(82, 31968, 0)}, true, false, false, true},
        {"a thousand cells high", {at(82, 0, 0), at(82, 0, 31968)}, true, false, false, true},
        {"too high for a grid", {at(82, 0, 0), at(82, 0, 31969)}, true, false, false, false},
    };
    for (const legend_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = draw(c.objects);
        EXPECT_EQ(svg.find(">Dashed outline: the leading object line<") != std::string::npos,
                  c.dashed);
        EXPECT_EQ(svg.find(">Red ring: the start element (model 8)<") != std::string::npos, c.ring);
        EXPECT_EQ(svg.find(">Lighter: higher, z from ") != std::string::npos, c.lighter);
        EXPECT_EQ(svg.find(">Grid: cells of 32 scene units<") != std::string::npos, c.grid);
        EXPECT_EQ(svg.find("class=\"grid\"") != std::string::npos, c.grid);
    }
    // The range named is that of the solids' tops: ground at z 0 and 1.
    EXPECT_NE(draw({at(82, 0, 0), at(82, 32, 0, 0, 1)}).find(">Lighter: higher, z from 0 to 1<"),
              std::string::npos);
}

TEST(PreviewDrawTest, DrawsTheGridOnTheCellEdgesAndTheLegendBesideTheScene) {
    // Ground at (0, 0) and (64, 32): the scene spans x -16 to 80 and y -16 to
    // 48. The leading line stands on a cell centre, so the edges lie at
    // -16, 16, 48, 80 across and -16, 16, 48 up.
    const std::string svg = draw({at(82, 0, 0), at(82, 64, 32)});
    EXPECT_NE(svg.find(R"(<path class="grid" d="M-16 -16V48M16 -16V48M48 -16V48M80 -16V48)"
                       R"(M-16 -16H80M-16 16H80M-16 48H80")"),
              std::string::npos);
    // The legend starts a margin (24) right of the scene: 24 + 96 + 24 = 144,
    // its first row under the title (40), its text 24 further right.
    EXPECT_NE(svg.find(R"(<rect class="key m82" x="144" y="40" width="16" height="16")"),
              std::string::npos);
    EXPECT_NE(svg.find(R"(<text x="168" y="53">82 ground: 2</text>)"), std::string::npos);
    // The leading line off the cell grid moves the edges with it: at x 8 the
    // edges are 24 and -8, ...
    const std::string shifted = draw({at(82, 8, 0), at(82, 40, 0)});
    EXPECT_NE(shifted.find(R"(<path class="grid" d="M-8 -16V16M24 -16V16M56 -16V16)"),
              std::string::npos);
}

TEST(PreviewDrawTest, WritesTheFileNameAsXmlText) {
    struct title_case {
        std::string name;
        std::string written;
    };
    const std::vector<title_case> cases = {
        {"a&b<c>\"d\".scene", "a&amp;b&lt;c&gt;&quot;d&quot;.scene"},
        {"Strecke-\xc3\xbc.scene", "Strecke-\xc3\xbc.scene"}, // UTF-8 kept
        {"tab\there", "tab?here"},
        {"broken\xff\xc3.", "broken??."},
        {"cut\xe2\x82", "cut??"},
        {"surrogate\xed\xa0\x80", "surrogate???"},
        {"overlong\xc0\xaf", "overlong??"},
        {"copyright \xc2\xa9", "copyright \xc2\xa9"},          // the lowest two-byte lead
        {"overlong three \xe0\x80\xaf", "overlong three ???"}, // below U+0800
        {"bad second \xe2\x28\xa1", "bad second ?(?"},
        {"no lead \x80\xa0\x80", "no lead ???"},
        {"no four-byte lead \xf8\x90\x80\x80", "no four-byte lead ????"},
        {"four bytes \xf0\x9f\x9a\x97", "four bytes \xf0\x9f\x9a\x97"},
    };
    for (const title_case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string svg = draw({at(82, 0, 0)}, c.name);
        EXPECT_NE(svg.find(">" + c.written + ": 1 object, "), std::string::npos);
    }
}

TEST(PreviewDrawTest, DrawsAnEmptySceneWithItsTitle) {
    const std::string svg = draw({}, "empty.scene");
    EXPECT_TRUE(shapes_of(svg).empty());
    EXPECT_NE(svg.find(">empty.scene: 0 objects, "), std::string::npos);
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

TEST(PreviewDrawTest, DrawsAModelWithoutSolidsAsAnEmptyGroup) {
    const scenefile::model_library lib =
        scenefile::parse_library("models 1\nmodel 5 nothing\nend\n", "t.scene", 7);
    const std::string svg = draw_svg({at(5, 10, 20)}, lib, "t.scene", "t.scene");
    const std::vector<drawn> shapes = shapes_of(svg);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(shapes[0].points.empty());
    EXPECT_NE(svg.find(">5 nothing: 1<"), std::string::npos);
    // The scene is the object's position alone: the legend stands two
    // margins (24 each) from it.
    EXPECT_NE(svg.find(R"(class="key m5" x="48" y="40" width="16" height="16" fill="none")"),
              std::string::npos);
}

// ---- Small pictures -----------------------------------------------------------------

scene_object small_object(int model, double x, double y, double z, double angle) {
    scene_object o;
    o.model = model;
    o.x = x;
    o.y = y;
    o.z = z;
    o.angle = angle;
    return o;
}

std::string small_picture(const std::string& view_box, const std::string& groups) {
    const std::size_t space = view_box.rfind(' ');
    const std::size_t before = view_box.rfind(' ', space - 1);
    const std::string width = view_box.substr(before + 1, space - before - 1);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + view_box + "\" width=\"" +
           width + "\" height=\"" + view_box.substr(space + 1) + "\">\n" +
           "<g transform=\"matrix(1 0 0 -1 0 0)\">\n" + groups + "</g>\n</svg>\n";
}

// The road's surface, 12 by 32 with its top at 0.5, colour 92 92 100; shaded
// on the fixed scale from z 0 to 32 in 20 levels: level round(20 (z + 0.5) /
// 32), which mixes 2 % of white per level into the colour.
TEST(SmallPictureTest, TheCellAndEveryOutlineOnAFixedShading) {
    const scenefile::model_library library = scenefile::parse_library(
        "models 1\nmodel 10 road\ncolour 92 92 100\nbox -6 -16 0 6 16 0.5\nend\n", "t", 1);
    const std::string road = R"(<polygon points="-6,-16 6,-16 6,16 -6,16" fill=")";
    struct picture_case {
        const char* what;
        std::vector<scene_object> objects;
        std::string expected;
    };
    const picture_case cases[] = {
        {"on the ground: level 0",
         {small_object(10, 0, 0, 0, 0)},
         small_picture("-16 -16 32 32",
                       "<g transform=\"translate(0 0) rotate(0)\">" + road + "#5c5c64\"/></g>\n")},
        // Turned a quarter, it spans x -16 to 16 and y -6 to 6 around its
        // place x 16: east to x 32. At z 16: level 10, 20 % white:
        // 92 + 0.2 x 163 = 124.6 and 100 + 0.2 x 155 = 131.
        {"turned, raised and reaching out of the cell",
         {small_object(10, 16, 0, 16, pi / 2)},
         small_picture("-16 -16 48 32", "<g transform=\"translate(16 0) rotate(90)\">" + road +
                                            "#7d7d83\"/></g>\n")},
        // No more than 40 % white above z 32: 92 + 0.4 x 163 = 157.2,
        // 100 + 0.4 x 155 = 162; no less than none below z 0.
        {"higher than the scale, and lower, the higher drawn last",
         {small_object(10, 0, 40, 100, 0), small_object(10, 0, -40, -10, 0)},
         small_picture("-16 -56 32 112", "<g transform=\"translate(0 -40) rotate(0)\">" + road +
                                             "#5c5c64\"/></g>\n" +
                                             "<g transform=\"translate(0 40) rotate(0)\">" + road +
                                             "#9d9da2\"/></g>\n")},
        {"a model the library lacks is the placeholder tile", {small_object(77, 0, 0, 0, 0)}, ""},
        {"nothing", {}, small_picture("-16 -16 32 32", "")},
    };
    for (const picture_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string svg = preview::draw_small_svg(c.objects, library);
        if (c.expected.empty()) {
            EXPECT_NE(svg.find(R"(<polygon points="-16,-16 16,-16 16,16 -16,16" fill=")"),
                      std::string::npos)
                << svg;
        } else {
            EXPECT_EQ(svg, c.expected);
        }
    }
}

TEST(SmallPictureTest, RefusesMoreThanItsOutlinePoints) {
    // 2501 boxes of four corners each: 10004 points.
    std::string text = "models 1\nmodel 5 many\ncolour 1 2 3\n";
    for (int k = 0; k < 2501; ++k) {
        text += "box 0 0 0 1 1 1\n";
    }
    const scenefile::model_library library = scenefile::parse_library(text + "end\n", "t", 1);
    EXPECT_NO_THROW(preview::draw_small_svg({}, library));
    try {
        preview::draw_small_svg({small_object(5, 0, 0, 0, 0)}, library);
        ADD_FAILURE() << "drawn";
    } catch (const platform::failure& f) {
        EXPECT_EQ(f.message.view(),
                  "A small picture would need more than 10000 outline points\r\n");
    }
}

} // namespace
