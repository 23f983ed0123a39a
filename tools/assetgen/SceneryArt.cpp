/*
 * Registers eight images and draws them in design units with y growing downwards. addTo stores a
 * lambda for each, so the drawing happens later, when the entry's draw is called. The backgrounds
 * are stacked from back to front out of shared pieces such as sky, sea, waves and clouds, so the
 * order of the calls decides what covers what. Shapes are laid down as a path, painted by helpers
 * that keep it and then cleared, because a leftover path would be painted again with the next
 * shape.
 */
#include "SceneryArt.h"

#include "Colour.h"
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
constexpr double pi = std::numbers::pi;
constexpr double horizon = 280; // y of the sea's far edge on the island background

struct Point {
    double x, y;
};

// Point on a cubic curve that starts at a for t 0 and ends at d for t 1; b and c only pull at it.
// Halfway the four weights are 1/8, 3/8, 3/8 and 1/8.
Point bezier(Point a, Point b, Point c, Point d, double t) {
    const double u = 1 - t;
    return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
            u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}
} // namespace

void SceneryArt::addTo(ImageList& list) {
    // The sizes here have to agree with the coordinates fixed in the drawing methods, such as the
    // width of 320 in sky and sea. The lambdas capture nothing, so the list can outlive this call.
    list.push_back({"backeiland.png", 320, 480, true,
                    [](cairo_t* cr, const FontFace&) { islandBackground(cr); }});
    list.push_back({"levelback.png", 320, 480, true,
                    [](cairo_t* cr, const FontFace&) { levelBackground(cr); }});
    list.push_back({"keyboardback.png", 320, 300, false,
                    [](cairo_t* cr, const FontFace&) { keypadPanel(cr); }});
    list.push_back(
        {"palmboom.png", 180, 200, false, [](cairo_t* cr, const FontFace&) { palmTree(cr); }});
    list.push_back(
        {"scoreback.png", 320, 46, false, [](cairo_t* cr, const FontFace&) { scoreBar(cr); }});
    list.push_back(
        {"resultback.png", 320, 62, false, [](cairo_t* cr, const FontFace&) { resultRow(cr); }});
    list.push_back({"GrBackTexture.png", 32, 32, false,
                    [](cairo_t* cr, const FontFace&) { glowTexture(cr); }});
    list.push_back(
        {"ster.png", 32, 32, false, [](cairo_t* cr, const FontFace&) { starTexture(cr); }});
}

void SceneryArt::sky(cairo_t* cr, double bottom) {
    cairo_rectangle(cr, 0, 0, 320, bottom);
    // The gradient ends at bottom, so the horizon colour meets the sea wherever the caller puts
    // it.
    Painter::fillVertical(cr, 0, bottom, palette::skyTop, palette::skyHorizon);
    cairo_new_path(cr);
}

void SceneryArt::sea(cairo_t* cr, double top, double bottom) {
    cairo_rectangle(cr, 0, top, 320, bottom - top);
    Painter::fillVertical(cr, top, bottom, palette::seaTop, palette::seaDeep);
    cairo_new_path(cr);
    // A bright line where sea meets sky.
    cairo_rectangle(cr, 0, top, 320, 2);
    Painter::setColour(cr, palette::white.withAlpha(0.55));
    cairo_fill(cr);
}

void SceneryArt::waves(cairo_t* cr, double top, double bottom, double alpha) {
    int row = 0;
    for (double y = top + 12; y < bottom; y += 18, ++row) {
        // Runs from 0 at the far edge towards 1 near the viewer, and makes the waves wider and
        // thicker on the way. On the island the first row is at y 292, with depth 0.06 and width
        // 14.6.
        const double depth = (y - top) / (bottom - top);
        const double width = 14 + 10 * depth;
        // Shifts odd rows by half of the 3.2 widths between waves, so that crests fall between
        // those of the row above.
        const double offset = (row % 2) * width * 1.6;
        for (double x = -width + offset; x < 330; x += width * 3.2) {
            cairo_new_path(cr);
            // The angles pass through 1.5 pi, which is the top of the circle as y grows downwards,
            // so only a shallow crest is drawn.
            cairo_arc(cr, x + width / 2, y + width * 0.55, width * 0.6, pi * 1.2, pi * 1.8);
            Painter::strokeWidth(cr, 1.2 + depth, palette::white.withAlpha(alpha));
        }
    }
    cairo_new_path(cr);
}

void SceneryArt::cloud(cairo_t* cr, double cx, double cy, double scale) {
    const double puffs[][3] = {{-22, 4, 12}, {-8, -6, 16}, {10, -9, 18}, {26, 0, 13}, {4, 6, 14}};
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        for (const auto& p : puffs) {
            // Keeps each puff a separate circle; otherwise lines would connect the end of one to
            // the start of the next.
            cairo_new_sub_path(cr);
            // The first pass is a bluish shadow 3 units lower, before scaling; the white pass then
            // covers all but its lower edge.
            const double shift = pass == 0 ? 3 : 0;
            cairo_arc(cr, cx + p[0] * scale, cy + (p[1] + shift) * scale, p[2] * scale, 0, 2 * pi);
        }
        // With the winding rule overlapping puffs merge into one shape. An even-odd fill would
        // leave holes where two of them overlap.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        Painter::setColour(cr,
                           pass == 0 ? Colour::hex(0x9fd4f0, 0.8) : palette::white.withAlpha(0.97));
        cairo_fill(cr);
    }
}

void SceneryArt::sun(cairo_t* cr, double cx, double cy, double radius) {
    // The glow fades to zero alpha exactly at this circle's edge, so no rim shows. For radius 18
    // it reaches 41.4.
    cairo_arc(cr, cx, cy, radius * 2.3, 0, 2 * pi);
    Painter::fillRadial(cr, cx, cy, radius * 2.3, palette::sun.withAlpha(0.55),
                        palette::sun.withAlpha(0));
    cairo_new_path(cr);
    for (int i = 0; i < 12; ++i) {
        // Twelve rays, 30 degrees apart, are collected in one path and stroked together after the
        // loop.
        const double a = i * pi / 6;
        cairo_move_to(cr, cx + std::cos(a) * radius * 1.22, cy + std::sin(a) * radius * 1.22);
        cairo_line_to(cr, cx + std::cos(a) * radius * 1.55, cy + std::sin(a) * radius * 1.55);
    }
    Painter::strokeWidth(cr, radius * 0.16, palette::gold);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * pi);
    Painter::fillVertical(cr, cy - radius, cy + radius, palette::goldLight, palette::gold);
    Painter::strokeWidth(cr, radius * 0.07, palette::orange);
    cairo_new_path(cr);
    // A friendly face.
    for (double side : {-1.0, 1.0}) {
        // side mirrors the eye and the cheek about the centre. Each fill uses up its path, so the
        // next circle starts afresh.
        cairo_arc(cr, cx + side * radius * 0.33, cy - radius * 0.15, radius * 0.1, 0, 2 * pi);
        Painter::setColour(cr, palette::navy);
        cairo_fill(cr);
        cairo_arc(cr, cx + side * radius * 0.55, cy + radius * 0.22, radius * 0.14, 0, 2 * pi);
        Painter::setColour(cr, palette::pink.withAlpha(0.45));
        cairo_fill(cr);
    }
    // The arc runs through pi / 2, the lowest point of the circle here, which makes it a smile and
    // not a frown.
    cairo_arc(cr, cx, cy + radius * 0.05, radius * 0.45, pi * 0.2, pi * 0.8);
    Painter::strokeWidth(cr, radius * 0.09, palette::navy);
    cairo_new_path(cr);
}

void SceneryArt::starfish(cairo_t* cr, double cx, double cy, double radius, double rotation) {
    Painter::starPath(cr, cx, cy, radius, radius * 0.45, rotation);
    Painter::fillVertical(cr, cy - radius, cy + radius, Colour::hex(0xff9a8a),
                          Colour::hex(0xf2605a));
    Painter::strokeWidth(cr, radius * 0.14, Colour::hex(0xc0443e));
    cairo_new_path(cr);
}

void SceneryArt::islandBackground(cairo_t* cr) {
    sky(cr, horizon);
    // Below the title word and left of the palm, clear of both: the title at its largest swell
    // reaches y 124, the rays 28 from the sun's centre.
    sun(cr, 38, 158, 18);
    cloud(cr, 250, 150, 1.0);
    cloud(cr, 92, 212, 0.75);
    cloud(cr, 292, 236, 0.5);
    // A far island on the horizon.
    cairo_move_to(cr, 222, horizon);
    // The control points lie 18 and 20 above the horizon, but the curve itself rises only about
    // 14. The sea is painted afterwards and its bright line meets the foot of the hill.
    cairo_curve_to(cr, 236, horizon - 18, 270, horizon - 20, 290, horizon);
    cairo_close_path(cr);
    Painter::setColour(cr, Colour::hex(0x5fb06a));
    cairo_fill(cr);
    sea(cr, horizon, 480);
    waves(cr, horizon, 480, 0.35);
    // Shallow water around the island, then the sand.
    cairo_save(cr);
    cairo_translate(cr, 160, 378);
    // The radius of 168 is more than half the image width, so the shallow water runs off both
    // sides. Flattened, it spans about y 321 to 435 and leaves a rim around the sand, which spans
    // 330 to 426.
    cairo_scale(cr, 1.0, 0.34);
    cairo_arc(cr, 0, 0, 168, 0, 2 * pi);
    cairo_restore(cr);
    Painter::setColour(cr, Colour::hex(0x9ff3ea, 0.85));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 160, 378);
    cairo_scale(cr, 1.0, 0.32);
    cairo_arc(cr, 0, 0, 150, 0, 2 * pi);
    cairo_restore(cr);
    Painter::fillVertical(cr, 330, 426, palette::sandLight, palette::sandDark);
    Painter::strokeWidth(cr, 2.5, palette::white.withAlpha(0.8));
    cairo_new_path(cr);
    starfish(cr, 236, 388, 9, 12);
    // The upper half of a circle; closing the path gives the shell its flat bottom.
    cairo_arc(cr, 86, 392, 4, pi, 2 * pi);
    cairo_close_path(cr);
    Painter::setColour(cr, Colour::hex(0xffc1d6));
    cairo_fill_preserve(cr);
    Painter::strokeWidth(cr, 1, Colour::hex(0xd9819f));
    cairo_new_path(cr);
}

void SceneryArt::levelBackground(cairo_t* cr) {
    const double shore = 392;
    sky(cr, 110);
    cloud(cr, 40, 80, 0.55);
    cloud(cr, 286, 88, 0.45);
    // The sea goes 10 below the shore because the beach's edge swings 4 either way. Ending it at
    // the shore would leave unpainted gaps in the dips.
    sea(cr, 110, shore + 10);
    waves(cr, 110, shore, 0.22);
    // Sparkles on the water.
    for (int i = 0; i < 14; ++i) {
        // Fixed steps wrapped by fmod scatter the sparkles, yet give the same picture on every
        // run. For i 4, x is 369 wrapped to 49 and y is 130 + 244 = 374, still above the beach.
        const double x = std::fmod(37.0 + i * 83.0, 320.0);
        const double y = 130 + std::fmod(i * 61.0, 250.0);
        Painter::starPath(cr, x, y, 3.2, 1.0);
        Painter::setColour(cr, palette::white.withAlpha(0.6));
        cairo_fill(cr);
    }
    // The beach with a foamy edge.
    cairo_move_to(cr, 0, shore);
    // Two full sine waves fit in the 320 units, so the edge is back at shore height on the right,
    // where the side of the beach begins.
    for (double x = 0; x <= 320; x += 4)
        cairo_line_to(cr, x, shore + 4 * std::sin(x / 320 * 4 * pi));
    cairo_line_to(cr, 320, 480);
    cairo_line_to(cr, 0, 480);
    cairo_close_path(cr);
    Painter::fillVertical(cr, shore - 4, 480, palette::sandLight, palette::sandDark);
    cairo_new_path(cr);
    // Traces the edge again as an open line. Stroking the closed beach path would put foam along
    // the sides and the bottom too.
    cairo_move_to(cr, 0, shore);
    for (double x = 0; x <= 320; x += 4)
        cairo_line_to(cr, x, shore + 4 * std::sin(x / 320 * 4 * pi));
    Painter::strokeWidth(cr, 3, palette::white.withAlpha(0.9));
    cairo_new_path(cr);
    starfish(cr, 292, 452, 10, -8);
    starfish(cr, 28, 464, 7, 20);
}

void SceneryArt::keypadPanel(cairo_t* cr) {
    // The shapes below are 330 high in an image of 300, so their lower rounded corners fall
    // outside and the panel runs off the bottom edge.
    const double x = 30, w = 260, top = 2;
    // Soft shadow, the bamboo-coloured frame and the sandy face.
    Painter::roundedRect(cr, x - 3, top + 2, w + 6, 330, 28);
    Painter::setColour(cr, palette::navy.withAlpha(0.25));
    cairo_fill(cr);
    Painter::roundedRect(cr, x, top, w, 330, 26);
    Painter::fillVertical(cr, top, 300, Colour::hex(0xc98a4b), palette::trunkDark);
    Painter::strokeWidth(cr, 2, palette::navy.withAlpha(0.9));
    cairo_new_path(cr);
    // Set 7 in from the frame, which leaves a band of that width in view at the top and sides.
    Painter::roundedRect(cr, x + 7, top + 7, w - 14, 330, 20);
    Painter::fillVertical(cr, top, 300, Colour::hex(0xfff1c9), palette::sandDark);
    Painter::strokeWidth(cr, 1.5, palette::trunkDark.withAlpha(0.6));
    cairo_new_path(cr);
    // Bamboo joints on the frame.
    for (double y = 40; y < 300; y += 46) {
        // The middle of each 7 wide side band; a joint reaches 3 to either side and so stays on
        // the frame.
        for (double fx : {x + 3.5, x + w - 3.5}) {
            cairo_move_to(cr, fx - 3, y);
            cairo_line_to(cr, fx + 3, y);
        }
    }
    Painter::strokeWidth(cr, 1.6, palette::trunkDark);
    cairo_new_path(cr);
}

// Builds a leaf outline around a curved midrib. Angle 0 points right and -90 up; droop lowers the
// tip, while the raised control points make the leaf arch first. From (88, 62) with angle 0,
// length 80 and droop 48, the controls are (116, 44.4) and (148, 54) and the tip is (168, 110).
void SceneryArt::frond(cairo_t* cr, double cx, double cy, double angleDegrees, double length,
                       double droop) {
    const double a = angleDegrees * pi / 180;
    const Point start{cx, cy};
    const Point dir{std::cos(a), std::sin(a)};
    const Point c1{cx + dir.x * length * 0.35, cy + dir.y * length * 0.35 - length * 0.22};
    const Point c2{cx + dir.x * length * 0.75, cy + dir.y * length * 0.75 - length * 0.1};
    const Point tip{cx + dir.x * length, cy + dir.y * length + droop};
    const int steps = 28;
    std::vector<Point> left, right;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const Point p = bezier(start, c1, c2, tip, t);
        // Two points just after and before t give the direction of the curve, and a quarter turn
        // of that gives the normal. The clamps keep both on the curve; at either end one of them
        // still differs from p, so n stays above zero for a leaf with length.
        const Point q = bezier(start, c1, c2, tip, std::min(1.0, t + 0.01));
        const Point r = bezier(start, c1, c2, tip, std::max(0.0, t - 0.01));
        double nx = -(q.y - r.y), ny = q.x - r.x;
        const double n = std::hypot(nx, ny);
        nx /= n;
        ny /= n;
        // Every other sample is narrowed to 55%, which cuts the saw-toothed edge of the leaf.
        const double notch = (i % 2 == 0) ? 1.0 : 0.55;
        // The sine makes the leaf start at a point, widen to 17% of its length near the middle
        // (13.6 for length 80) and close just before the tip. The inner clamp matters: past pi the
        // sine would be negative, and pow with a fractional exponent would return NaN.
        const double width =
            length * 0.17 * std::pow(std::sin(pi * std::min(1.0, t * 1.05)), 0.7) * notch;
        left.push_back({p.x + nx * width, p.y + ny * width});
        right.push_back({p.x - nx * width, p.y - ny * width});
    }
    cairo_new_path(cr);
    cairo_move_to(cr, left[0].x, left[0].y);
    for (const Point& p : left)
        cairo_line_to(cr, p.x, p.y);
    // Goes back from tip to base, so the two sides form one closed outline. Walking this side
    // forwards would make the outline cross itself.
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        cairo_line_to(cr, it->x, it->y);
    cairo_close_path(cr);
    Painter::fillVertical(cr, cy - length * 0.4, cy + length * 0.6, palette::leafLight,
                          palette::leafDark);
    Painter::strokeWidth(cr, 1.4, Colour::hex(0x1f5e26));
    cairo_new_path(cr);
    cairo_move_to(cr, start.x, start.y);
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, tip.x, tip.y);
    Painter::strokeWidth(cr, 1.4, Colour::hex(0x2d7a2e));
    cairo_new_path(cr);
}

void SceneryArt::palmTree(cairo_t* cr) {
    // The trunk stands on the bottom centre of the image, where the tree is anchored.
    const Point base{90, 199}, c1{104, 150}, c2{70, 110}, top{88, 64};
    const int steps = 24;
    std::vector<Point> left, right;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const Point p = bezier(base, c1, c2, top, t);
        // Half the trunk's width, from 10 at the foot to 5.5 at the crown. It is applied sideways
        // only, which is enough for a trunk this close to upright.
        const double w = 10 - 4.5 * t;
        left.push_back({p.x - w, p.y});
        right.push_back({p.x + w, p.y});
    }
    cairo_move_to(cr, left[0].x, left[0].y);
    for (const Point& p : left)
        cairo_line_to(cr, p.x, p.y);
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        cairo_line_to(cr, it->x, it->y);
    cairo_close_path(cr);
    // Shades the trunk from light on the left to dark on the right, across x instead of down y, so
    // fillVertical cannot serve here.
    cairo_pattern_t* bark = cairo_pattern_create_linear(70, 0, 110, 0);
    cairo_pattern_add_color_stop_rgb(bark, 0, 0.80, 0.58, 0.34);
    cairo_pattern_add_color_stop_rgb(bark, 1, 0.50, 0.31, 0.14);
    cairo_set_source(cr, bark);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(bark);
    Painter::strokeWidth(cr, 1.6, palette::trunkDark);
    cairo_new_path(cr);
    // Rings on the bark.
    for (int i = 1; i < steps; i += 2) {
        const Point& l = left[i];
        const Point& r = right[i];
        cairo_move_to(cr, l.x + 1, l.y);
        // The control points lie 3 below the ends, so each ring sags and the trunk looks round.
        cairo_curve_to(cr, l.x + 3, l.y + 3, r.x - 3, r.y + 3, r.x - 1, r.y);
    }
    Painter::strokeWidth(cr, 1.2, palette::trunkDark.withAlpha(0.8));
    cairo_new_path(cr);
    // Back fronds, coconuts, front fronds.
    const Point crown{88, 62};
    // The crown sits 2 above the end of the trunk, so the fronds and nuts drawn from here on hide
    // the cut top.
    frond(cr, crown.x, crown.y, -150, 62, 26);
    frond(cr, crown.x, crown.y, -30, 62, 26);
    frond(cr, crown.x, crown.y, -100, 44, 4);
    frond(cr, crown.x, crown.y, -62, 46, 6);
    const double nuts[][2] = {{80, 70}, {95, 71}, {88, 79}};
    for (const auto& n : nuts) {
        cairo_arc(cr, n[0], n[1], 6.5, 0, 2 * pi);
        // The gradient's centre is moved up and to the left to put the light there; beyond its
        // radius of 8 the dark colour simply continues.
        Painter::fillRadial(cr, n[0] - 2, n[1] - 2, 8, Colour::hex(0x9a6a3c),
                            Colour::hex(0x5a3818));
        Painter::strokeWidth(cr, 1.2, Colour::hex(0x3d250f));
        cairo_new_path(cr);
    }
    frond(cr, crown.x, crown.y, 180, 80, 48);
    frond(cr, crown.x, crown.y, 0, 80, 48);
    frond(cr, crown.x, crown.y, 150, 60, 44);
    frond(cr, crown.x, crown.y, 30, 60, 44);
}

void SceneryArt::scoreBar(cairo_t* cr) {
    // Adds the edge from right to left with three sine waves, 2.5 either way. It only adds lines,
    // so the caller has to set a starting point first. At x 320 and x 0 the sine is zero, so both
    // ends lie at y itself.
    auto wavyEdge = [cr](double y) {
        for (double x = 320; x >= 0; x -= 4)
            cairo_line_to(cr, x, y + 2.5 * std::sin(x / 320 * 6 * pi));
    };
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 320, 0);
    wavyEdge(41);
    cairo_close_path(cr);
    Painter::fillVertical(cr, 0, 44, palette::blue, palette::blueDark);
    cairo_new_path(cr);
    // Starts a new path so that the white line follows the lower edge alone and not the whole
    // outline of the bar.
    cairo_move_to(cr, 320, 41);
    wavyEdge(41);
    Painter::strokeWidth(cr, 3, palette::white.withAlpha(0.9));
    cairo_new_path(cr);
    cairo_move_to(cr, 320, 43.5);
    wavyEdge(43.5);
    Painter::strokeWidth(cr, 1.2, palette::navy.withAlpha(0.6));
    cairo_new_path(cr);
    // Two wells for the level number and the score. The level's is a tab from the left edge,
    // centred near the label's x of 57: "Level: 90" at the banner's 0.7 scale is 100 wide.
    // Its label, 24 high, is centred 23 below the top.
    const double wells[][4] = {{-16, 4, 140, 34}, {160, 6, 140, 28}}; // x, y, width, height
    for (const auto& w : wells) {
        // A radius of half the height gives round ends. The first well starts at -16 with radius
        // 17, so its left end is cut off by the image and 124 units remain in view.
        Painter::roundedRect(cr, w[0], w[1], w[2], w[3], w[3] / 2);
        Painter::setColour(cr, palette::navy.withAlpha(0.28));
        cairo_fill_preserve(cr);
        Painter::strokeWidth(cr, 1.6, palette::white.withAlpha(0.85));
        cairo_new_path(cr);
    }
    // A star by the score.
    Painter::starPath(cr, 148, 20, 9, 4);
    Painter::fillVertical(cr, 11, 29, palette::goldLight, palette::gold);
    Painter::strokeWidth(cr, 1.2, palette::orangeDark);
    cairo_new_path(cr);
}

void SceneryArt::resultRow(cairo_t* cr) {
    Painter::roundedRect(cr, 4, 4, 312, 56, 16);
    Painter::setColour(cr, palette::navy.withAlpha(0.3));
    cairo_fill(cr);
    // The body ends at y 57 and the shadow at 60, so a strip of 3 shows below it.
    Painter::roundedRect(cr, 4, 2, 312, 55, 16);
    Painter::fillVertical(cr, 2, 57, Colour::hex(0x7fd8f0), Colour::hex(0x2a9fd0));
    Painter::strokeWidth(cr, 2, palette::white.withAlpha(0.9));
    cairo_new_path(cr);
    Painter::roundedRect(cr, 10, 6, 300, 20, 10);
    Painter::setColour(cr, palette::white.withAlpha(0.18));
    cairo_fill(cr);
}

void SceneryArt::glowTexture(cairo_t* cr) {
    // Alpha reaches zero at radius 16, the middle of each side, and stays zero beyond it. Painting
    // the whole surface therefore leaves the corners clear.
    cairo_pattern_t* p = cairo_pattern_create_radial(16, 16, 0, 16, 16, 16);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.3, 1, 1, 1, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 0.65, 1, 1, 1, 0.2);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void SceneryArt::starTexture(cairo_t* cr) {
    // Centred at 17, not 16: a star reaches its full 15 upwards but only about 12 down, so this
    // one spans y 2 to 29 and looks centred in the 32 units.
    Painter::starPath(cr, 16, 17, 15, 6.5);
    Painter::fillVertical(cr, 2, 30, palette::goldLight, palette::gold);
    Painter::strokeWidth(cr, 1.4, palette::orangeDark);
    cairo_new_path(cr);
    Painter::starPath(cr, 13.5, 13.5, 4, 1.6);
    Painter::setColour(cr, palette::white.withAlpha(0.8));
    cairo_fill(cr);
}
