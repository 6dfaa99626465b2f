#include "diagrams.h"

#include "apitrace.h"
#include "app.h"
#include "programs.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace demo {

namespace {

// A number for the SVG and its labels: at most `places` decimals, no trailing zeros.
std::string num(double v, int places = 2)
{
    char s[32];
    snprintf(s, sizeof s, "%.*f", places, v);
    std::string t = s;
    while (t.find('.') != std::string::npos && t.back() == '0')   // a whole number keeps its zeros
        t.pop_back();
    if (t.back() == '.')
        t.pop_back();
    return t == "-0" ? "0" : t;
}

std::string hex(Rgb c)
{
    char s[8];
    snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
    return s;
}

// Text escaped for SVG.
std::string esc(const std::string &t)
{
    std::string out;
    for (char c : t)
        out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return out;
}

struct Svg {
    std::string body;
    int width, height;

    void line(double x1, double y1, double x2, double y2, const std::string &style)
    {
        body += "  <line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
                "\" " + style + "/>\n";
    }
    void rect(double x, double y, double w, double h, const std::string &style)
    {
        body += "  <rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
                "\" " + style + "/>\n";
    }
    void circle(double x, double y, double r, const std::string &style)
    {
        body += "  <circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(r) + "\" " + style + "/>\n";
    }
    void text(double x, double y, const std::string &t, const std::string &anchor = "start")
    {
        body += "  <text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\">" + esc(t) +
                "</text>\n";
    }
    // A label on the black of a window picture.
    void label(double x, double y, const std::string &t, const std::string &anchor = "start")
    {
        body += "  <text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor +
                "\" fill=\"white\">" + esc(t) + "</text>\n";
    }
    std::string file(const std::string &title) const
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
               std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
               std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n  <title>" + esc(title) +
               "</title>\n  <rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" + body + "</svg>\n";
    }
};

// The GL calls of the program's start, and of what `drive` then sends it, read from a trace;
// none is a problem of the diagram.
std::vector<Call> traced(const std::string &name, const std::function<void(App &)> &drive, std::string *problem)
{
    std::vector<Call> calls = traceRun(name, drive);
    if (calls.empty())
        *problem = "no GL calls in the trace of " + name;
    return calls;
}

// shaded_triangle: the window, the view's world units along its sides with the pixels they
// fall on, the three corners and the centroid with their world and pixel positions.
Diagram triangleFrame()
{
    Diagram d{"shaded_triangle-frame.svg", "", ""};
    std::vector<Call> calls = traced("shaded_triangle", [](App &) {}, &d.problem);
    std::vector<Call> vp = callsNamed(calls, "glViewport"), ortho = callsNamed(calls, "glOrtho"),
                      vertices = callsNamed(calls, "glVertex2f");
    if (vp.empty() || ortho.empty() || vertices.size() < 3) {
        d.problem += " (the trace of shaded_triangle has no viewport, view or triangle)";
        return d;
    }
    double w = vp.back().arg("width"), h = vp.back().arg("height");
    double left = ortho.back().arg("left"), right = ortho.back().arg("right");
    double bottom = ortho.back().arg("bottom"), top = ortho.back().arg("top");
    // The window's pixel that world (x, y) falls in, counted from the top-left.
    auto col = [&](double x) { return std::floor((x - left) * w / (right - left)); };
    auto row = [&](double y) { return h - 1 - std::floor((y - bottom) * h / (top - bottom)); };
    const double s = 0.6, ox = 80, oy = 30;   // the window drawn at 0.6 of its size
    auto X = [&](double x) { return ox + (x - left) * w / (right - left) * s; };
    auto Y = [&](double y) { return oy + (h - (y - bottom) * h / (top - bottom)) * s; };
    Svg svg{"", (int)(ox + w * s + 100), (int)(oy + h * s + 132)};
    svg.rect(ox, oy, w * s, h * s, "fill=\"black\" stroke=\"#888\"");
    for (double v = left; v <= right + 1e-9; v += (right - left) / 3) {   // world units along the bottom
        svg.line(X(v), oy + h * s, X(v), oy + h * s + 6, "stroke=\"#444\"");
        svg.text(X(v), oy + h * s + 19, "x " + num(v), "middle");
        svg.text(X(v), oy + h * s + 33, num((v - left) * w / (right - left)) + " px", "middle");
    }
    for (double v = bottom; v <= top + 1e-9; v += (top - bottom) / 3) {   // and up the left side
        svg.line(ox - 6, Y(v), ox, Y(v), "stroke=\"#444\"");
        svg.text(ox - 9, Y(v) - 2, "y " + num(v), "end");
        svg.text(ox - 9, Y(v) + 11, num(h - (v - bottom) * h / (top - bottom)) + " px", "end");
    }
    std::string points;
    double cx = 0, cy = 0;
    const char *letters[] = {"A", "B", "C"};
    for (int i = 0; i < 3; i++) {
        double x = vertices[i].arg("x"), y = vertices[i].arg("y");
        points += num(X(x)) + "," + num(Y(y)) + " ";
        cx += x / 3, cy += y / 3;
    }
    svg.body += "  <polygon points=\"" + points.substr(0, points.size() - 1) +
                "\" fill=\"#777\" fill-opacity=\"0.5\" stroke=\"white\"/>\n";
    std::vector<Call> colours = callsNamed(calls, "glColor3f");
    for (int i = 0; i < 3; i++) {
        double x = vertices[i].arg("x"), y = vertices[i].arg("y");
        Rgb c{0, 0, 0};
        if ((int)colours.size() > i)
            c = Rgb{(int)std::lround(colours[i].arg("red") * 255), (int)std::lround(colours[i].arg("green") * 255),
                    (int)std::lround(colours[i].arg("blue") * 255)};
        svg.circle(X(x), Y(y), 6, "fill=\"" + hex(c) + "\" stroke=\"white\"");
        std::string label = std::string(letters[i]) + " (" + num(x) + ", " + num(y) + "): pixel (" + num(col(x)) +
                            ", " + num(row(y)) + ")";
        bool rightSide = x > cx, above = y > cy;   // each label away from the others, inside the window
        svg.label(X(x) + (rightSide ? 0 : 10), Y(y) + (above || rightSide ? -12 : 22), label, rightSide ? "end" : "start");
    }
    // The corners whose own pixels the program leaves black: their centres lie on the slanted
    // edge, which this triangle does not own.
    Image picture;
    if (!picture.load(sourceDir() + "/docs/gallery/shaded_triangle-start.png")) {
        d.problem = "no docs/gallery/shaded_triangle-start.png";
        return d;
    }
    std::vector<std::string> black;
    for (int i = 0; i < 3; i++) {
        double x = vertices[i].arg("x"), y = vertices[i].arg("y");
        int c = (int)col(x), r = (int)row(y);
        if (picture.at(c, r) != Rgb{0, 0, 0})
            continue;
        svg.circle(ox + (c + 0.5) * s, oy + (r + 0.5) * s, 11, "fill=\"none\" stroke=\"#ff4040\" stroke-width=\"2.5\"");
        black.push_back("(" + std::to_string(c) + ", " + std::to_string(r) + ")");
    }
    if (black.size() != 2) {
        d.problem = "shaded_triangle: " + std::to_string(black.size()) + " corner pixels are black in the start picture, not 2";
        return d;
    }
    svg.circle(X(cx), Y(cy), 4, "fill=\"white\"");
    svg.label(X(cx) + 40, Y(cy) + 20,
              "centroid (" + num(cx) + ", " + num(cy) + "): pixel (" + num(col(cx)) + ", " + num(row(cy)) + ")",
              "middle");
    svg.text(ox, oy - 12, "window " + num(w) + " x " + num(h) + " pixels; view x " + num(left) + " to " + num(right) +
                              ", y " + num(bottom) + " to " + num(top));
    svg.text(ox - 60, oy + h * s + 54, "a point's pixel: column = x * " + num(w) + " / " + num(right - left) +
                                           " rounded down,");
    svg.text(ox - 60, oy + h * s + 70, "row from the top = " + num(h - 1) + " - (y * " + num(h) + " / " +
                                           num(top - bottom) + " rounded down);");
    svg.text(ox - 60, oy + h * s + 86, "the px marks are pixel edges, counted from the left and from the top;");
    svg.text(ox - 60, oy + h * s + 102, "red rings: pixels " + black[0] + " and " + black[1] + ", the own pixels of two corners,");
    svg.text(ox - 60, oy + h * s + 118, "which the program leaves black: their centres lie on the slanted edge");
    d.svg = svg.file("shaded_triangle: world units and window pixels");
    return d;
}

// overlap_pick: the pixels around a press two pixels right of yellow's edge (as the gallery's
// start picture shows them, magnified), the point the pick region is centred on and the 5 x 5
// region itself, as the pick matrix that the press sets up gives it.
Diagram pickBox()
{
    Diagram d{"overlap_pick-pick-box.svg", "", ""};
    const int px = 152, py = 100;   // the press, in window pixels from the top-left
    std::vector<Call> calls = traced("overlap_pick", [&](App &app) { app.click(1, px, py); }, &d.problem);
    std::vector<Call> vp = callsNamed(calls, "glViewport"), scale = callsNamed(calls, "glScalef");
    if (vp.empty() || scale.empty()) {
        d.problem += " (the trace of overlap_pick has no viewport or pick matrix)";
        return d;
    }
    Image picture;
    if (!picture.load(sourceDir() + "/docs/gallery/overlap_pick-start.png")) {
        d.problem = "no docs/gallery/overlap_pick-start.png";
        return d;
    }
    double w = vp.back().arg("width"), h = vp.back().arg("height");
    double boxW = w / scale.back().arg("x"), boxH = h / scale.back().arg("y");
    // The region's centre: the press's x and the window's height less its y, a point in GL's
    // window coordinates (from the bottom-left), so a corner of pixels, not a pixel's centre.
    double cx = px, cyGL = h - py, cy = h - cyGL;   // cy: the same point from the top-left
    const int x0 = px - 7, y0 = py - 5, cols = 14, rows = 10, z = 24, ox = 20, oy = 40;
    Svg svg{"", ox + cols * z + 250, oy + rows * z + 20};
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++)
            svg.rect(ox + c * z, oy + r * z, z, z,
                     "fill=\"" + hex(picture.at(x0 + c, y0 + r)) + "\" stroke=\"#666\" stroke-width=\"0.5\"");
    // Each pixel numbered at its centre: its column above, its row along the right.
    for (int c = 0; c < cols; c++)
        svg.body += "  <text x=\"" + num(ox + c * z + z / 2.0) + "\" y=\"" + num(oy - 6) +
                    "\" text-anchor=\"middle\" font-size=\"9\">" + num(x0 + c) + "</text>\n";
    for (int r = 0; r < rows; r++)
        svg.body += "  <text x=\"" + num(ox + cols * z + 4) + "\" y=\"" + num(oy + r * z + z / 2.0 + 3) +
                    "\" font-size=\"9\">" + num(y0 + r) + "</text>\n";
    auto X = [&](double x) { return ox + (x - x0) * z; };
    auto Y = [&](double y) { return oy + (y - y0) * z; };
    svg.rect(X(cx - boxW / 2), Y(cy - boxH / 2), boxW * z, boxH * z,
             "fill=\"none\" stroke=\"red\" stroke-width=\"3\" stroke-dasharray=\"6 4\"");
    svg.circle(X(cx), Y(cy), 5, "fill=\"red\"");
    svg.rect(X(px), Y(py), z, z, "fill=\"none\" stroke=\"blue\" stroke-width=\"2\"");
    const double tx = ox + cols * z + 34;
    const std::vector<std::vector<std::string>> key = {
        {"red dashes: the pick region,", num(boxW) + " x " + num(boxH) + " pixels around the red dot"},
        {"red dot: its centre, (" + num(cx) + ", " + num(cyGL) + ")", "from the bottom-left: the top-left",
         "corner of the pressed pixel"},
        {"blue: pixel (" + num(px) + ", " + num(py) + "), where the", "press is"},
        {"numbers: each pixel's column and row", "from the top-left, written at the", "pixel's centre (press and picture)"}};
    double ty = oy + 12;
    for (const std::vector<std::string> &item : key) {
        for (const std::string &l : item)
            svg.text(tx, ty, l), ty += 16;
        ty += 12;
    }
    d.svg = svg.file("overlap_pick: the pick region of a press at (152, 100)");
    return d;
}

// The numbers between the braces of the call's named array argument ("params = {0, 0, 1.5, 1}").
std::vector<double> arrayArg(const Call &c, const std::string &name)
{
    std::vector<double> out;
    size_t at = c.text.find(name + " = {");
    if (at == std::string::npos)
        return out;
    std::stringstream in(c.text.substr(at + name.size() + 4, c.text.find('}', at) - at - name.size() - 4));
    for (std::string n; std::getline(in, n, ',');)
        out.push_back(std::stod(n));
    return out;
}

// orbit_light, seen from the side (the x axis points at the reader): the light's place after each
// press, the torus's cross-section and the eye. The light's places come from the trace (each
// redraw's rotation and the position it gives the light); the torus's radii and the eye from
// the source, which gives them to glutSolidTorus and gluLookAt.
Diagram lightPath()
{
    Diagram d{"orbit_light-path.svg", "", ""};
    const int presses = 12;
    std::vector<Call> calls = traced("orbit_light", [&](App &app) {
        for (int i = 1; i < presses; i++) {
            app.click(1, 250, 250);
            app.idle();
        }
    }, &d.problem);
    std::string source = readFile(sourceDir() + "/shading/orbit_light.cpp");
    std::smatch torus, eye;
    bool found = std::regex_search(source, torus, std::regex(R"(glutSolidTorus\(([0-9.]+), ([0-9.]+))")) &&
                 std::regex_search(source, eye, std::regex(R"(gluLookAt\([0-9.-]+, [0-9.-]+, ([0-9.]+))"));
    std::vector<std::pair<double, std::vector<double>>> places;   // each redraw's angle and light position
    double angle = 0;
    for (const Call &c : calls) {
        if (c.name == "glRotated")
            angle = c.arg("angle");
        bool again = !places.empty() && places.back().first == angle;   // GLUT may draw a state twice
        if (c.name == "glLightfv" && c.text.find("GL_POSITION") != std::string::npos && !again)
            places.push_back({angle, arrayArg(c, "params")});
    }
    if (!found || places.size() < (size_t)presses) {
        d.problem += " (no torus or eye in shading/orbit_light.cpp, or fewer than " + std::to_string(presses) +
                     " light positions in the trace)";
        return d;
    }
    double tube = std::stod(torus[1]), ring = std::stod(torus[2]), eyeZ = std::stod(eye[1]);
    const double unit = 70, ox = 200, oy = 200;   // scene z across (the eye to the right), y up
    auto X = [&](double z) { return ox + z * unit; };
    auto Y = [&](double y) { return oy - y * unit; };
    Svg svg{"", (int)X(eyeZ) + 60, 400};
    svg.line(X(-2.3), Y(0), X(eyeZ), Y(0), "stroke=\"#bbb\"");
    for (double y : {ring, -ring})
        svg.circle(X(0), Y(y), tube * unit, "fill=\"#d9a066\" stroke=\"#8a5a2b\"");
    svg.text(X(0), Y(0) - 6, "the torus, cut through", "middle");
    svg.circle(X(eyeZ), Y(0), 6, "fill=\"black\"");
    svg.text(X(eyeZ), Y(0) + 22, "eye (z " + num(eyeZ) + ")", "middle");
    for (int i = 0; i < presses; i++) {
        double a = places[i].first * M_PI / 180;
        const std::vector<double> &p = places[i].second;   // turned about x by the redraw's angle
        double y = p[1] * std::cos(a) - p[2] * std::sin(a), z = p[1] * std::sin(a) + p[2] * std::cos(a);
        svg.circle(X(z), Y(y), 7, "fill=\"#00c8c8\" stroke=\"black\"");
        double lx = X(z * 1.28), ly = Y(y * 1.28) + 4;
        svg.text(lx, ly, std::to_string(i), "middle");
    }
    svg.text(20, 24, "cyan: the light (and its wire cube) after 0, 1, 2 ... " + std::to_string(presses - 1) +
                         " presses, " + num(places[1].first - places[0].first) + " degrees a press about x");
    svg.text(20, 42, "seen from the side: z to the right, towards the eye; y up");
    svg.text(20, 384, "3 presses: below the torus; 6: behind it, seen through the hole; 12: back in front");
    d.svg = svg.file("orbit_light: the light's path, seen from the side");
    return d;
}

// An arrow from (x, y) along the unit vector (dx, dy) drawn `length` long, with its label.
void arrow(Svg &svg, double x, double y, double dx, double dy, double length, const std::string &colour,
           const std::string &label)
{
    double ex = x + dx * length, ey = y - dy * length;
    svg.line(x, y, ex, ey, "stroke=\"" + colour + "\" stroke-width=\"3\"");
    double bx = -dx, by = dy, px = -by, py = bx;   // the head: two strokes back from the tip
    svg.line(ex, ey, ex + (bx + px * 0.5) * 12, ey + (by + py * 0.5) * 12, "stroke=\"" + colour + "\" stroke-width=\"3\"");
    svg.line(ex, ey, ex + (bx - px * 0.5) * 12, ey + (by - py * 0.5) * 12, "stroke=\"" + colour + "\" stroke-width=\"3\"");
    svg.body += "  <text x=\"" + num(ex + dx * 14) + "\" y=\"" + num(ey - dy * 14 + 4) + "\" fill=\"" + colour +
                "\" text-anchor=\"middle\">" + esc(label) + "</text>\n";
}

// material_mouse, at the sphere's pole (the centre of the picture, its normal towards you): the
// normal n, the direction to the light l, the direction to the eye v and the half vector h, in
// the plane that holds n and l. The light's direction and the shininess come from the trace.
Diagram poleVectors()
{
    Diagram d{"material_mouse-pole.svg", "", ""};
    std::vector<Call> calls = traced("material_mouse", [](App &) {}, &d.problem);
    std::vector<double> light;
    double shininess = std::nan("");
    for (const Call &c : calls) {
        if (c.name == "glLightfv" && c.text.find("GL_POSITION") != std::string::npos)
            light = arrayArg(c, "params");
        if (c.name == "glMaterialf" && c.text.find("GL_SHININESS") != std::string::npos)
            shininess = c.arg("param");
    }
    if (light.size() != 4 || std::isnan(shininess)) {
        d.problem += " (no light position or shininess in the trace of material_mouse)";
        return d;
    }
    // The plane of n = (0, 0, 1) and l: across, the light's direction in the picture's plane;
    // up, towards the eye (z).
    double len = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    double lAcross = std::hypot(light[0], light[1]) / len, lUp = light[2] / len;
    double hx = lAcross, hy = lUp + 1, hl = std::hypot(hx, hy);
    hx /= hl, hy /= hl;
    const double ox = 250, oy = 330, r = 140;
    Svg svg{"", 620, 430};
    svg.body += "  <path d=\"M " + num(ox - r) + " " + num(oy + 40) + " A " + num(r) + " " + num(r) + " 0 0 1 " +
                num(ox + r) + " " + num(oy + 40) + "\" fill=\"#eee\" stroke=\"#999\"/>\n";
    double top = oy - std::sqrt(r * r - 40 * 40) + 40;   // the arc's highest point: the pole
    arrow(svg, ox, top, 0, 1, 150, "black", "n");
    arrow(svg, ox, top, lAcross, lUp, 170, "#d08000", "l");
    arrow(svg, ox, top, hx, hy, 160, "#c00000", "h");
    svg.text(ox - 12, top - 136, "v (the same way as n)", "end");
    svg.circle(ox, top, 4, "fill=\"black\"");
    svg.text(20, 22, "at the pole: n = (0, 0, 1); v = (0, 0, 1), the eye far along z (GL's default);");
    svg.text(20, 38, "l = (" + num(light[0]) + ", " + num(light[1]) + ", " + num(light[2]) + ") made unit length; h = l + v made unit length");
    svg.text(20, 400, "n.l = " + num(lUp, 3) + " (" + num(std::acos(lUp) * 180 / M_PI, 1) + " degrees), n.h = " +
                          num(hy, 3) + " (" + num(std::acos(hy) * 180 / M_PI, 1) + " degrees), n.h^" + num(shininess) +
                          " = " + num(std::pow(hy, shininess), 3));
    svg.text(20, 418, "drawn in the plane of n and l: across, the light's side of the picture; up, towards you");
    d.svg = svg.file("material_mouse: n, l, v and h at the sphere's pole");
    return d;
}

// board_pick, during the pick of a press in the centre square: the name stack as each of the
// nine squares is drawn in selection mode (bottom: the column's name, top: the row's), the ones
// whose names went into a hit record marked. The stack follows the traced name calls; the hits
// are the ones the program printed.
Diagram nameStack()
{
    Diagram d{"board_pick-name-stack.svg", "", ""};
    std::string printed;
    std::vector<Call> calls = traced("board_pick", [&](App &app) {
        app.click(1, 50, 50);
        app.idle();   // the pick done and its report printed
        printed = app.output();
    }, &d.problem);
    std::vector<std::vector<int>> stacks;   // the stack at each glRecti of the pick
    std::vector<int> stack;
    bool selecting = false;
    for (const Call &c : calls) {
        if (c.name == "glRenderMode")
            selecting = c.text.find("GL_SELECT") != std::string::npos;
        if (!selecting)
            continue;
        if (c.name == "glInitNames")
            stack.clear();
        else if (c.name == "glPushName")
            stack.push_back((int)c.arg("name"));
        else if (c.name == "glPopName" && !stack.empty())
            stack.pop_back();
        else if (c.name == "glLoadName" && !stack.empty())
            stack.back() = (int)c.arg("name");
        else if (c.name == "glRecti")
            stacks.push_back(stack);
    }
    std::vector<std::string> hits;   // "1 1": the names of each record, as printed
    std::istringstream lines(printed);
    for (std::string l; std::getline(lines, l);)
        if (l.find("names are ") != std::string::npos) {
            std::string names = l.substr(l.find("names are ") + 10);
            hits.push_back(names.substr(0, names.find_last_not_of(' ') + 1));
        }
    if (stacks.size() != 9 || hits.empty()) {
        d.problem += " (the pick drew " + std::to_string(stacks.size()) + " squares and printed " +
                     std::to_string(hits.size()) + " hit records)";
        return d;
    }
    const int cw = 62, bh = 26, ox = 20, base = 170;
    Svg svg{"", ox + 9 * cw + 20, 260};
    for (int k = 0; k < 9; k++) {
        std::string names;
        for (size_t e = 0; e < stacks[k].size(); e++)
            names += (e ? " " : "") + std::to_string(stacks[k][e]);
        bool hit = std::find(hits.begin(), hits.end(), names) != hits.end();
        double x = ox + k * cw;
        for (size_t e = 0; e < stacks[k].size(); e++) {
            svg.rect(x + 6, base - (e + 1) * bh, cw - 12, bh,
                     std::string("fill=\"") + (hit ? "#ffd24d" : "#eee") + "\" stroke=\"#555\"");
            svg.text(x + cw / 2.0, base - e * bh - 8, std::to_string(stacks[k][e]), "middle");
        }
        svg.text(x + cw / 2.0, base + 18, "draw " + std::to_string(k + 1), "middle");
        if (hit)
            svg.text(x + cw / 2.0, base - (int)stacks[k].size() * bh - 10, "hit", "middle");
    }
    svg.text(ox, 24, "the name stack at each glRecti of a pick at (50, 50): bottom, the column (glLoadName);");
    svg.text(ox, 40, "top, the row (glPushName before the square, glPopName after it)");
    svg.text(ox, 226, "yellow: the names copied into a hit record; the program printed: names are " + hits[0]);
    svg.text(ox, 244, "selection mode draws nothing: a square that meets the 5 x 5 pick region makes a hit");
    d.svg = svg.file("board_pick: the name stack during a pick");
    return d;
}

// jitter_persp: where each pass of the first redraw moves the picture, within one pixel. Each
// pass's glFrustum (from the trace) is the symmetric frustum of the view moved against the
// offset; the middle of its left and right bounds (and of bottom and top) is that move at the
// near plane, the near plane's width over the viewport's pixels turns it into pixels, and the
// picture moves the other way.
Diagram passOffsets()
{
    Diagram d{"jitter_persp-offsets.svg", "", ""};
    std::vector<Call> calls = traced("jitter_persp", [](App &) {}, &d.problem);
    std::vector<Call> vp = callsNamed(calls, "glViewport"), frusta = callsNamed(calls, "glFrustum");
    if (vp.empty() || frusta.size() < 8) {
        d.problem += " (the trace of jitter_persp has no viewport or fewer than eight frusta)";
        return d;
    }
    double w = vp.back().arg("width"), h = vp.back().arg("height");
    const double ox = 40, oy = 60, z = 300;   // the pixel, 300 times its size
    Svg svg{"", 720, 400};
    svg.rect(ox, oy, z, z, "fill=\"#f4f4f4\" stroke=\"black\"");
    svg.line(ox + z / 2, oy, ox + z / 2, oy + z, "stroke=\"#bbb\" stroke-dasharray=\"4 4\"");
    svg.line(ox, oy + z / 2, ox + z, oy + z / 2, "stroke=\"#bbb\" stroke-dasharray=\"4 4\"");
    double ty = oy + 14;
    for (int k = 0; k < 8; k++) {
        const Call &f = frusta[k];
        double l = f.arg("left"), r = f.arg("right"), b = f.arg("bottom"), t = f.arg("top");
        double dx = -(l + r) / 2 * w / (r - l), dy = -(b + t) / 2 * h / (t - b);   // in pixels
        double x = ox + z / 2 + dx * z, y = oy + z / 2 - dy * z;
        svg.circle(x, y, 7, "fill=\"#3070d0\"");
        svg.body += "  <text x=\"" + num(x) + "\" y=\"" + num(y + 4) +
                    "\" text-anchor=\"middle\" fill=\"white\" font-size=\"10\">" + std::to_string(k) + "</text>\n";
        svg.text(ox + z + 30, ty, "pass " + std::to_string(k) + ": (" + num(dx, 3) + ", " + num(dy, 3) + ") px, " +
                                      num(std::hypot(dx, dy), 3) + " from the centre");
        ty += 18;
    }
    svg.text(ox + z + 30, ty + 14, "x to the right, y up: the picture moves by");
    svg.text(ox + z + 30, ty + 30, "the offset of its pass, the frustum the");
    svg.text(ox + z + 30, ty + 46, "other way");
    svg.text(ox, 24, "one pixel of jitter_persp's " + num(w) + " x " + num(h) + " window, magnified: the offset of each of the");
    svg.text(ox, 40, "eight passes of a redraw, read from the bounds its glFrustum was given");
    svg.text(ox, oy + z + 24, "dashed: the pixel's centre lines; the border: the pixel's edges, half a pixel away");
    d.svg = svg.file("jitter_persp: the eight passes' offsets within a pixel");
    return d;
}

// smooth_cube: the cube's eight corners, numbered as the source numbers them, each in its colour
// (red, green and blue are bits 0, 1 and 2 of its number), and its six quads, each wound as the
// index array gives it; seen from outside, a quad wound clockwise faces inwards and is culled
// when it is near. Corners, indices and bounds are read from the source.
Diagram cubeCorners()
{
    Diagram d{"smooth_cube-corners.svg", "", ""};
    std::string source = readFile(sourceDir() + "/blending/smooth_cube.cpp");
    // v[a][k] = v[b][k] = ... = (GLfloat)x0; : the corners whose coordinate k is the low (0) or
    // high (1) bound.
    double corner[8][3] = {};
    int set = 0;
    static const std::regex boundRe(R"(((?:v\[\d\]\[\d\] = )+)\(GLfloat\)[xyz]([01]);)");
    static const std::regex entryRe(R"(v\[(\d)\]\[(\d)\])");
    for (std::sregex_iterator it(source.begin(), source.end(), boundRe), end; it != end; ++it) {
        std::string lhs = (*it)[1];
        for (std::sregex_iterator e(lhs.begin(), lhs.end(), entryRe); e != end; ++e, set++)
            corner[std::stoi((*e)[1])][std::stoi((*e)[2])] = (*it)[2] == "1" ? 1 : -1;
    }
    std::vector<std::vector<int>> quads;
    size_t at = source.find("indices[NFACE][4] = {");
    static const std::regex quadRe(R"(\{(\d), (\d), (\d), (\d)\})");
    std::string list = at == std::string::npos ? "" : source.substr(at, source.find("};", at) - at);
    for (std::sregex_iterator it(list.begin(), list.end(), quadRe), end; it != end; ++it)
        quads.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
    if (set != 24 || quads.size() != 6) {
        d.problem = "blending/smooth_cube.cpp: " + std::to_string(set) + " corner coordinates and " +
                    std::to_string(quads.size()) + " quads read, not 24 and 6";
        return d;
    }
    // An oblique view: x to the right, y up, z towards the reader drawn down and to the left.
    const double ox = 170, oy = 190, s = 90;
    auto X = [&](const double *p) { return ox + p[0] * s - p[2] * s * 0.45; };
    auto Y = [&](const double *p) { return oy - p[1] * s + p[2] * s * 0.35; };
    Svg svg{"", 700, 380};
    std::vector<bool> outward;   // each quad: counter-clockwise seen from outside the cube
    for (const std::vector<int> &q : quads) {
        const double *a = corner[q[0]], *b = corner[q[1]], *c = corner[q[2]];
        double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        double out = 0;   // the turn's normal against the way out of the cube (its centre is 0)
        for (int k = 0; k < 3; k++)
            out += n[k] * (a[k] + c[k]) / 2;
        outward.push_back(out > 0);
        if (out > 0)
            continue;
        std::string pts;
        for (int k : q)
            pts += num(X(corner[k])) + "," + num(Y(corner[k])) + " ";
        svg.body += "  <polygon points=\"" + pts.substr(0, pts.size() - 1) +
                    "\" fill=\"red\" fill-opacity=\"0.15\" stroke=\"red\" stroke-width=\"2\"/>\n";
    }
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto &e : edges)
        svg.line(X(corner[e[0]]), Y(corner[e[0]]), X(corner[e[1]]), Y(corner[e[1]]), "stroke=\"#888\"");
    for (int n = 0; n < 8; n++) {
        Rgb c{n & 1 ? 255 : 0, n & 2 ? 255 : 0, n & 4 ? 255 : 0};
        svg.circle(X(corner[n]), Y(corner[n]), 11, "fill=\"" + hex(c) + "\" stroke=\"#444\"");
        bool light = c.g == 255;   // black numbers on green, yellow, cyan and white
        svg.body += "  <text x=\"" + num(X(corner[n])) + "\" y=\"" + num(Y(corner[n]) + 4) +
                    "\" text-anchor=\"middle\" fill=\"" + (light ? "black" : "white") + "\">" + std::to_string(n) +
                    "</text>\n";
    }
    double ty = 70;
    svg.text(400, 50, "the six quads, in the order drawn:");
    for (size_t i = 0; i < quads.size(); i++) {
        const std::vector<int> &q = quads[i];
        svg.text(400, ty, "{" + std::to_string(q[0]) + ", " + std::to_string(q[1]) + ", " + std::to_string(q[2]) + ", " +
                               std::to_string(q[3]) + "}: " +
                               (outward[i] ? "counter-clockwise from outside" : "clockwise from outside: rewound"));
        ty += 18;
    }
    svg.text(400, ty + 10, "red: the rewound quad");
    svg.text(20, 24, "smooth_cube's corners as its source numbers them: red, green and blue are bits 0, 1, 2");
    svg.text(20, 360, "x to the right, y up, z towards you (drawn down and to the left)");
    d.svg = svg.file("smooth_cube: corners, colours and the winding of each quad");
    return d;
}


// ---- The path of a fragment, for the lessons that blend

// One stage of a fragment's way into the colour buffer: its name, what it does to this
// fragment, and whether the program has it on (a stage left off is drawn grey).
struct Stage {
    std::string title;
    std::vector<std::string> lines;
    bool on;
};

// The stages left to right, each a box with an arrow to the next; `heading` above them and
// `footer`, the worked sums, below.
std::string fragmentPathSvg(const std::string &title, const std::vector<std::string> &heading,
                            const std::vector<Stage> &stages, const std::vector<std::string> &footer)
{
    const double bw = 200, bh = 132, gap = 26, ox = 16, oy = 24 + 16.0 * heading.size();
    Svg svg{"", (int)(ox * 2 + stages.size() * bw + (stages.size() - 1) * gap),
            (int)(oy + bh + 30 + 16.0 * footer.size())};
    for (size_t k = 0; k < heading.size(); k++)
        svg.text(ox, 20 + 16.0 * k, heading[k]);
    for (size_t i = 0; i < stages.size(); i++) {
        const Stage &s = stages[i];
        double x = ox + i * (bw + gap);
        svg.rect(x, oy, bw, bh, std::string("rx=\"8\" fill=\"") + (s.on ? "#eef4ff" : "#eeeeee") + "\" stroke=\"" +
                                    (s.on ? "#3070d0" : "#aaaaaa") + "\" stroke-width=\"2\"");
        svg.body += "  <text x=\"" + num(x + bw / 2) + "\" y=\"" + num(oy + 20) +
                    "\" text-anchor=\"middle\" font-weight=\"bold\"" + (s.on ? "" : " fill=\"#777\"") + ">" +
                    esc(s.title) + "</text>\n";
        for (size_t k = 0; k < s.lines.size(); k++)
            svg.body += "  <text x=\"" + num(x + 8) + "\" y=\"" + num(oy + 42 + 15.0 * k) + "\"" +
                        (s.on ? "" : " fill=\"#777\"") + ">" + esc(s.lines[k]) + "</text>\n";
        if (i + 1 < stages.size()) {
            double ax = x + bw + 3, ay = oy + bh / 2;
            svg.line(ax, ay, ax + gap - 6, ay, "stroke=\"black\" stroke-width=\"2\"");
            svg.line(ax + gap - 6, ay, ax + gap - 12, ay - 5, "stroke=\"black\" stroke-width=\"2\"");
            svg.line(ax + gap - 6, ay, ax + gap - 12, ay + 5, "stroke=\"black\" stroke-width=\"2\"");
        }
    }
    for (size_t k = 0; k < footer.size(); k++)
        svg.text(ox, oy + bh + 26 + 16.0 * k, footer[k]);
    return svg.file(title);
}

// A blend factor as glBlendFunc names it, for a source alpha `a`.
double factor(const std::string &name, double a)
{
    if (name == "GL_SRC_ALPHA")
        return a;
    if (name == "GL_ONE_MINUS_SRC_ALPHA")
        return 1 - a;
    if (name == "GL_ONE")
        return 1;
    return std::nan("");
}

// The two factors of the trace's last glBlendFunc; empty where there is none.
std::pair<std::string, std::string> blendFactors(const std::vector<Call> &calls)
{
    std::pair<std::string, std::string> f;
    static const std::regex re(R"(sfactor = (\w+), dfactor = (\w+))");
    for (const Call &c : callsNamed(calls, "glBlendFunc")) {
        std::smatch m;
        if (std::regex_search(c.text, m, re))
            f = {m[1], m[2]};
    }
    return f;
}

bool enabled(const std::vector<Call> &calls, const std::string &cap)
{
    for (const Call &c : callsNamed(calls, "glEnable"))
        if (c.text.find(cap) != std::string::npos)
            return true;
    return false;
}

// src (0..1) times its factor plus dst (levels) times its factor, in levels, as the colour
// buffer keeps it: rounded to a whole level.
Rgb blended(const double src[3], double sf, Rgb dst, double df)
{
    int out[3];
    for (int k = 0; k < 3; k++)
        out[k] = std::min(255, (int)std::lround(src[k] * 255 * sf + dst[k] * df));
    return Rgb{out[0], out[1], out[2]};
}

std::string levels(Rgb c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// blend_order at the overlap's pixel (100, 100): the second triangle's fragment blended over
// the first's, with the factors and colours of the trace; the sum must be the picture's pixel.
Diagram blendOrderPath()
{
    Diagram d{"blend_order-fragment.svg", "", ""};
    std::vector<Call> calls = traced("blend_order", [](App &) {}, &d.problem);
    std::vector<Call> colours = callsNamed(calls, "glColor4f");
    auto [sname, dname] = blendFactors(calls);
    Image picture;
    if (colours.size() < 2 || sname.empty() || !picture.load(sourceDir() + "/docs/gallery/blend_order-start.png")) {
        d.problem += " (no two colours or no glBlendFunc in the trace of blend_order, or no gallery picture)";
        return d;
    }
    const int px = 100, py = 100;
    double first[3] = {colours[0].arg("red"), colours[0].arg("green"), colours[0].arg("blue")};
    double second[3] = {colours[1].arg("red"), colours[1].arg("green"), colours[1].arg("blue")};
    double a1 = colours[0].arg("alpha"), a2 = colours[1].arg("alpha");
    Rgb under = blended(first, factor(sname, a1), Rgb{0, 0, 0}, factor(dname, a1));
    Rgb sum = blended(second, factor(sname, a2), under, factor(dname, a2));
    Rgb shown = picture.at(px, py);
    if (channelDifference(sum, shown) > 1) {
        d.problem = "blend_order: the sum gives " + levels(sum) + " at (100, 100), the picture shows " + levels(shown);
        return d;
    }
    auto name = [](const double *c) {
        return std::string(c[0] > 0.5 && c[1] > 0.5 ? "yellow" : c[1] > 0.5 && c[2] > 0.5 ? "cyan" : "a colour");
    };
    const bool depth = enabled(calls, "GL_DEPTH_TEST");
    std::vector<Stage> stages = {
        {"fragment", {"the " + name(second) + " triangle's,", "drawn second, at", "pixel (100, 100):",
                      "colour (" + num(second[0]) + ", " + num(second[1]) + ", " + num(second[2]) + ")", "alpha " + num(a2)},
         true},
        {"depth test", {depth ? "on" : "off: the window has", depth ? "" : "no depth buffer, and", "every fragment", "goes on"}, depth},
        {"depth mask", {"no depth buffer:", "nothing is written"}, false},
        {"blending", {"src * " + num(factor(sname, a2)) + " + dst * " + num(factor(dname, a2)), sname + ",",
                      dname, "dst: " + levels(under) + ",", "the " + name(first) + " one"},
         true},
        {"colour buffer", {levels(shown), "as the picture shows", "at (100, 100)"}, true},
    };
    std::vector<std::string> heading = {
        "blend_order at start: the path of the " + name(second) + " triangle's fragment at the overlap's pixel (100, 100)"};
    std::vector<std::string> footer = {
        "the " + name(first) + " one first, over black: 255 * (" + num(first[0]) + ", " + num(first[1]) + ", " +
            num(first[2]) + ") * " + num(a1) + " = " + levels(under),
        "the " + name(second) + " one over it: 255 * (" + num(second[0]) + ", " + num(second[1]) + ", " +
            num(second[2]) + ") * " + num(a2) + " + " + levels(under) + " * " + num(factor(dname, a2)) + " = " + levels(sum),
        "each sum rounded to whole levels, as the colour buffer keeps them"};
    d.svg = fragmentPathSvg("blend_order: the path of a fragment at the overlap", heading, stages, footer);
    return d;
}

// A point's coverage by a smoothed line from a to b, `width` wide, in window coordinates: full
// within half the width less half a pixel of its centre line, falling to none at half the width
// plus half a pixel, and the same beyond the ends (llvmpipe's, and the twin's, sum).
double coverage(double x, double y, double ax, double ay, double bx, double by, double width)
{
    double ux = bx - ax, uy = by - ay, length = std::hypot(ux, uy);
    ux /= length, uy /= length;
    double px = x - ax, py = y - ay;
    double across = std::fabs(-uy * px + ux * py), along = ux * px + uy * py;
    double past = std::max(-along, along - length);
    return std::clamp(width / 2 + 0.5 - across, 0.0, 1.0) * std::clamp(0.5 - past, 0.0, 1.0);
}

// smooth_lines' two lines at start, in window coordinates (from the bottom-left), each its
// colour, its ends and the width, from the trace.
struct TracedLine {
    double colour[3], ax, ay, bx, by;
};
struct TracedLines {
    std::vector<TracedLine> lines;
    double width = 0, w = 0, h = 0;
};
TracedLines smoothLines(std::string *problem)
{
    TracedLines t;
    std::vector<Call> calls = traced("smooth_lines", [](App &) {}, problem);
    std::vector<Call> vp = callsNamed(calls, "glViewport"), ortho = callsNamed(calls, "glOrtho"),
                      widths = callsNamed(calls, "glLineWidth");
    if (vp.empty() || ortho.empty() || widths.empty()) {
        *problem += " (no viewport, view or line width in the trace of smooth_lines)";
        return t;
    }
    t.w = vp.back().arg("width"), t.h = vp.back().arg("height"), t.width = widths.back().arg("width");
    const Call &o = ortho.back();
    auto X = [&](double x) { return (x - o.arg("left")) / (o.arg("right") - o.arg("left")) * t.w; };
    auto Y = [&](double y) { return (y - o.arg("bottom")) / (o.arg("top") - o.arg("bottom")) * t.h; };
    double colour[3] = {0, 0, 0};
    std::vector<double> ends;
    for (const Call &c : calls) {   // the first drawing's two lines (no turn at start)
        if (t.lines.size() == 2)
            break;
        if (c.name == "glColor3f")
            colour[0] = c.arg("red"), colour[1] = c.arg("green"), colour[2] = c.arg("blue");
        if (c.name == "glVertex2f") {
            ends.push_back(X(c.arg("x")));
            ends.push_back(Y(c.arg("y")));
        }
        if (ends.size() == 4) {
            t.lines.push_back({{colour[0], colour[1], colour[2]}, ends[0], ends[1], ends[2], ends[3]});
            ends.clear();
        }
    }
    if (t.lines.size() != 2)
        *problem += " (the trace of smooth_lines draws " + std::to_string(t.lines.size()) + " lines, not 2)";
    return t;
}

// smooth_lines: the pixels of row 75, x 66 to 84, magnified, the green line's band across them,
// each pixel's distance from the line's centre and its coverage, against the picture's green.
Diagram lineCoverage()
{
    Diagram d{"smooth_lines-coverage.svg", "", ""};
    TracedLines t = smoothLines(&d.problem);
    Image picture;
    if (t.lines.size() != 2 || !picture.load(sourceDir() + "/docs/gallery/smooth_lines-start.png")) {
        d.problem += " (or no gallery picture smooth_lines-start.png)";
        return d;
    }
    const TracedLine &g = t.lines[0];
    const int row = 75, x0 = 69, cols = 12, z = 50, ox = 20, gx = 70, oy = 70;
    const double yc = t.h - 1 - row + 0.5;   // the row's centres, from the bottom
    Svg svg{"", gx + ox + cols * z, oy + 3 * z + 150};
    svg.text(ox, 20, "smooth_lines at start: row " + std::to_string(row) + ", x " + std::to_string(x0) + " to " +
                         std::to_string(x0 + cols - 1) + ", magnified " + std::to_string(z) + " times, and the green line (" +
                         num(t.width) + " pixels wide) across it");
    svg.text(ox, 38, "coverage: 1 up to d = " + num(t.width / 2 - 0.5) + " (half the width less half a pixel), 0 from d = " +
                         num(t.width / 2 + 0.5) + " (half the width plus half a pixel):");
    svg.text(ox, 54, "c = " + num(t.width / 2 + 0.5) + " - d, kept between 0 and 1, where d is the centre's distance from the line's centre");
    // The band, drawn in the magnified rows above, at and below the row (y from the bottom).
    auto X = [&](double x) { return gx + (x - x0) * z; };
    auto Y = [&](double y) { return oy + (yc + 1.5 - y) * z; };
    svg.body += "  <clipPath id=\"grid\"><rect x=\"" + num(gx) + "\" y=\"" + num(oy) + "\" width=\"" + num(cols * z) +
                "\" height=\"" + num(3 * z) + "\"/></clipPath>\n";
    for (int r = -1; r <= 1; r++)
        for (int c = 0; c < cols; c++) {
            Rgb p = picture.at(x0 + c, row + r);
            svg.rect(X(x0 + c), Y(yc - r + 0.5), z, z,
                     "fill=\"" + hex(p) + "\" stroke=\"#666\" stroke-width=\"0.5\"" + (r ? " fill-opacity=\"0.45\"" : ""));
        }
    double ux = g.bx - g.ax, uy = g.by - g.ay, len = std::hypot(ux, uy);
    ux /= len, uy /= len;
    auto band = [&](double offset, const std::string &style) {   // a line parallel to the centre line
        double nx = -uy * offset, ny = ux * offset, span = 3;
        double cx = g.ax + ux * ((x0 + cols / 2.0 - g.ax) * ux + (yc - g.ay) * uy), cy = g.ay + uy * ((x0 + cols / 2.0 - g.ax) * ux + (yc - g.ay) * uy);
        svg.line(X(cx + nx - ux * span), Y(cy + ny - uy * span), X(cx + nx + ux * span), Y(cy + ny + uy * span),
                 style + " clip-path=\"url(#grid)\"");
    };
    band(0, "stroke=\"white\" stroke-width=\"2\"");
    for (double s : {-1.0, 1.0}) {
        band(s * t.width / 2, "stroke=\"white\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
        band(s * (t.width / 2 - 0.5), "stroke=\"#3366ff\" stroke-width=\"1.5\" stroke-dasharray=\"3 3\"");
        band(s * (t.width / 2 + 0.5), "stroke=\"#ffcc00\" stroke-width=\"1.5\" stroke-dasharray=\"3 3\"");
    }
    double ty = Y(yc - 1 - 0.5) + 18;
    svg.text(ox - 2, ty, "x");
    svg.text(ox - 2, ty + 16, "d");
    svg.text(ox - 2, ty + 32, "c");
    svg.text(ox - 2, ty + 48, "255 c");
    svg.text(ox - 2, ty + 64, "shown");
    for (int c = 0; c < cols; c++) {
        double xc = x0 + c + 0.5;
        double dist = std::fabs(-uy * (xc - g.ax) + ux * (yc - g.ay));
        double cov = coverage(xc, yc, g.ax, g.ay, g.bx, g.by, t.width);
        int shown = picture.at(x0 + c, row).g;
        if (std::abs(shown - (int)std::lround(255 * cov)) > 1) {
            d.problem = "smooth_lines: pixel (" + std::to_string(x0 + c) + ", " + std::to_string(row) + ") shows green " +
                        std::to_string(shown) + ", the coverage gives " + num(255 * cov, 1);
            return d;
        }
        double x = X(x0 + c) + z / 2.0;
        svg.text(x, ty, std::to_string(x0 + c), "middle");
        svg.text(x, ty + 16, num(dist, 3), "middle");
        svg.text(x, ty + 32, num(cov, 3), "middle");
        svg.text(x, ty + 48, num(255 * cov, 1), "middle");
        svg.text(x, ty + 64, std::to_string(shown), "middle");
    }
    svg.text(ox, ty + 90, "white: the line's centre and its edges, " + num(t.width / 2) + " either side; blue dots: where coverage begins");
    svg.text(ox, ty + 106, "to fall, half a pixel inside them; yellow dots: where it reaches 0, half a pixel outside them;");
    svg.text(ox, ty + 122, "the rows above and below dimmed; shown: the picture's green");
    d.svg = svg.file("smooth_lines: one row's coverage of the green line");
    return d;
}

// smooth_lines at pixel (99, 98), where the blue line's edge lies over the green line: the blue
// fragment's coverage, its alpha, blended over the green.
Diagram linesPath()
{
    Diagram d{"smooth_lines-fragment.svg", "", ""};
    TracedLines t = smoothLines(&d.problem);
    Image picture;
    if (t.lines.size() != 2 || !picture.load(sourceDir() + "/docs/gallery/smooth_lines-start.png")) {
        d.problem += " (or no gallery picture smooth_lines-start.png)";
        return d;
    }
    const int px = 99, py = 98;
    const double xc = px + 0.5, yc = t.h - 1 - py + 0.5;
    const TracedLine &g = t.lines[0], &b = t.lines[1];
    double cg = coverage(xc, yc, g.ax, g.ay, g.bx, g.by, t.width), cb = coverage(xc, yc, b.ax, b.ay, b.bx, b.by, t.width);
    Rgb under = blended(g.colour, cg, Rgb{0, 0, 0}, 1 - cg);
    Rgb sum = blended(b.colour, cb, under, 1 - cb), shown = picture.at(px, py);
    if (channelDifference(sum, shown) > 1) {
        d.problem = "smooth_lines: the sum gives " + levels(sum) + " at (99, 98), the picture shows " + levels(shown);
        return d;
    }
    std::vector<Stage> stages = {
        {"fragment", {"the blue line's, drawn", "second: its edge", "covers " + num(cb, 3) + " of the", "pixel, so alpha " + num(cb, 3)}, true},
        {"depth test", {"off: every fragment", "goes on"}, false},
        {"depth mask", {"no depth buffer:", "nothing is written"}, false},
        {"blending", {"src * alpha +", "dst * (1 - alpha)", "dst: " + levels(under) + ",", "the green line, which", "covers " + num(cg, 3)}, true},
        {"colour buffer", {levels(shown), "as the picture shows", "at (99, 98)"}, true},
    };
    std::vector<std::string> heading = {"smooth_lines at start: the path of the blue line's fragment at pixel (99, 98), over the green line"};
    std::vector<std::string> footer = {
        "green: 255 * " + num(cg, 3) + " = " + std::to_string(under.g) + "; then blue over it: 255 * " + num(cb, 3) + " = " +
            std::to_string(sum.b) + " in blue, and green keeps " + std::to_string(under.g) + " * (1 - " + num(cb, 3) +
            ") = " + std::to_string(sum.g),
        "the pixel's centre lies " + num(std::fabs(-(b.by - b.ay) * (xc - b.ax) + (b.bx - b.ax) * (yc - b.ay)) / std::hypot(b.bx - b.ax, b.by - b.ay), 3) +
            " pixels from the blue line's centre; the coverage is " + num(t.width / 2 + 0.5) + " minus that"};
    d.svg = fragmentPathSvg("smooth_lines: the path of a fragment where the lines cross", heading, stages, footer);
    return d;
}

// masked_blend at pixel (265, 240), where the cube passes in front of the sphere: the cube's
// fragments there at start (behind the sphere) and at the end (in front). The factors, the
// mask and the cube's alpha come from the trace, the colours from the gallery's pictures.
Diagram maskedPath()
{
    Diagram d{"masked_blend-fragment.svg", "", ""};
    std::vector<Call> calls = traced("masked_blend", [](App &) {}, &d.problem);
    auto [sname, dname] = blendFactors(calls);
    double alpha = std::nan("");
    for (const Call &c : callsNamed(calls, "glMaterialfv"))
        if (c.text.find("GL_DIFFUSE") != std::string::npos) {
            std::vector<double> p = arrayArg(c, "params");
            if (p.size() == 4 && p[3] < 1)
                alpha = p[3];
        }
    bool masked = false;
    for (const Call &c : callsNamed(calls, "glDepthMask"))
        masked = masked || c.text.find("GL_FALSE") != std::string::npos;
    Image start, end;
    if (sname.empty() || std::isnan(alpha) || !masked || !start.load(sourceDir() + "/docs/gallery/masked_blend-start.png") ||
        !end.load(sourceDir() + "/docs/gallery/masked_blend-end.png")) {
        d.problem += " (no glBlendFunc, translucent diffuse colour or glDepthMask(GL_FALSE) in the trace of masked_blend, "
                     "or no gallery pictures)";
        return d;
    }
    const int px = 265, py = 240;
    Rgb before = start.at(px, py), after = end.at(px, py);
    Rgb added{after.r - before.r, after.g - before.g, after.b - before.b};
    const double faceRed = 0.2 * 0.2 * alpha * 255;   // a face's ambient red, times its alpha
    if (added.r != 2 * (int)std::lround(faceRed)) {
        d.problem = "masked_blend: the cube adds " + std::to_string(added.r) + " red at (265, 240), not two faces' " +
                    num(2 * faceRed, 2);
        return d;
    }
    std::vector<Stage> stages = {
        {"fragment", {"the cube's, lit;", "alpha " + num(alpha) + ", the alpha", "of its diffuse colour;", "drawn after the", "sphere"}, true},
        {"depth test", {"at start: behind the", "sphere's depth: fails,", "the fragment is lost;", "at the end: in front,", "passes"}, true},
        {"depth mask", {"GL_FALSE: the depth", "stays the sphere's,", "so the cube's far", "face, behind its near", "one, still passes"}, true},
        {"blending", {"src * " + num(factor(sname, alpha)) + " + dst * " + num(factor(dname, alpha)), sname + ", " + dname,
                      "dst: the sphere", levels(before)},
         true},
        {"colour buffer", {"at start " + levels(before) + ":", "the sphere alone;", "at the end " + levels(after)}, true},
    };
    std::vector<std::string> heading = {"masked_blend: the path of the cube's fragments at pixel (265, 240), over the sphere drawn first"};
    std::vector<std::string> footer = {
        "at the end the cube's two faces add " + levels(added) + " here: red " + std::to_string(added.r) +
            ", each face's ambient 0.2 * 0.2 times its alpha " + num(alpha) + ", 255 * " + num(0.04 * alpha, 3) + " = " +
            num(faceRed, 2) + ", twice;",
        "green stops at the ceiling, 255: the two faces give more than the " + std::to_string(added.g) + " left above the sphere's " +
            std::to_string(before.g) + " (over black, at pixel (320, 200), they give " + std::to_string(start.at(320, 200).g) + ")"};
    d.svg = fragmentPathSvg("masked_blend: the path of the cube's fragments over the sphere", heading, stages, footer);
    return d;
}

// jitter_ortho: where each pass of the first redraw moves the scene, within one pixel: the
// translation each pass gives (from the trace: the first after the pass's glPushMatrix) over
// the view's scene units a pixel.
Diagram sceneOffsets()
{
    Diagram d{"jitter_ortho-offsets.svg", "", ""};
    std::vector<Call> calls = traced("jitter_ortho", [](App &) {}, &d.problem);
    std::vector<Call> vp = callsNamed(calls, "glViewport"), ortho = callsNamed(calls, "glOrtho");
    std::vector<Call> moves;
    int state = 0;   // 1: a pass's clear seen; 2: and its push
    for (const Call &c : calls) {
        if (moves.size() == 8)
            break;
        if (c.name == "glClear")
            state = 1;
        else if (c.name == "glPushMatrix" && state == 1)
            state = 2;
        else if (c.name == "glTranslatef" && state == 2) {
            moves.push_back(c);
            state = 0;
        }
    }
    if (vp.empty() || ortho.empty() || moves.size() < 8) {
        d.problem += " (the trace of jitter_ortho has no viewport, no view or fewer than eight passes)";
        return d;
    }
    double w = vp.back().arg("width"), h = vp.back().arg("height");
    double unitsX = ortho.back().arg("right") - ortho.back().arg("left"), unitsY = ortho.back().arg("top") - ortho.back().arg("bottom");
    const double ox = 40, oy = 60, z = 300;
    Svg svg{"", 760, 400};
    svg.rect(ox, oy, z, z, "fill=\"#f4f4f4\" stroke=\"black\"");
    svg.line(ox + z / 2, oy, ox + z / 2, oy + z, "stroke=\"#bbb\" stroke-dasharray=\"4 4\"");
    svg.line(ox, oy + z / 2, ox + z, oy + z / 2, "stroke=\"#bbb\" stroke-dasharray=\"4 4\"");
    double ty = oy + 14;
    for (int k = 0; k < 8; k++) {
        double sx = moves[k].arg("x"), sy = moves[k].arg("y");
        double dx = sx * w / unitsX, dy = sy * h / unitsY;   // in pixels
        double x = ox + z / 2 + dx * z, y = oy + z / 2 - dy * z;
        svg.circle(x, y, 7, "fill=\"#d07030\"");
        svg.body += "  <text x=\"" + num(x) + "\" y=\"" + num(y + 4) +
                    "\" text-anchor=\"middle\" fill=\"white\" font-size=\"10\">" + std::to_string(k) + "</text>\n";
        svg.text(ox + z + 30, ty, "pass " + std::to_string(k) + ": (" + num(sx, 4) + ", " + num(sy, 4) + ") units = (" +
                                      num(dx, 3) + ", " + num(dy, 3) + ") px");
        ty += 18;
    }
    svg.text(ox + z + 30, ty + 14, "x to the right, y up: the scene itself moves by the");
    svg.text(ox + z + 30, ty + 30, "pass's glTranslatef; a pixel is " + num(unitsX, 2) + " / " + num(w) + " = " +
                                       num(unitsX / w, 4) + " units");
    svg.text(ox, 24, "one pixel of jitter_ortho's " + num(w) + " x " + num(h) + " window, magnified: the move of each of the");
    svg.text(ox, 40, "eight passes of a redraw, read from the glTranslatef each pass gives after its glPushMatrix");
    svg.text(ox, oy + z + 24, "dashed: the pixel's centre lines; the border: the pixel's edges, half a pixel away");
    d.svg = svg.file("jitter_ortho: the eight passes' moves within a pixel");
    return d;
}

// list_row: the row each drawing makes, the first after a reshape and the next after an expose:
// the origin where each call of the list leaves it, the triangles and the line, in scene units
// and pixels. The move and the number of calls come from the trace, the view from its
// glOrtho; the pictures must show the triangles and the line where the sums put them.
Diagram rowMoves()
{
    Diagram d{"list_row-moves.svg", "", ""};
    std::vector<Call> calls = traced("list_row", [](App &) {}, &d.problem);
    std::vector<Call> vp = callsNamed(calls, "glViewport"), ortho = callsNamed(calls, "glOrtho");
    double move = std::nan("");
    bool inList = false;
    int callsPerDrawing = 0, counting = 0;
    std::vector<double> lineEnds;
    for (const Call &c : calls) {
        if (c.name == "glNewList")
            inList = true;
        else if (c.name == "glEndList")
            inList = false;
        else if (c.name == "glTranslatef" && inList)
            move = c.arg("x");
        else if (c.name == "glClear")
            counting = 0;
        else if (c.name == "glCallList")
            callsPerDrawing = std::max(callsPerDrawing, ++counting);
        else if (c.name == "glVertex2f" && !inList && lineEnds.size() < 2)
            lineEnds.push_back(c.arg("x"));
    }
    Image first, exposed;
    if (vp.empty() || ortho.empty() || std::isnan(move) || callsPerDrawing == 0 || lineEnds.size() != 2 ||
        !first.load(sourceDir() + "/docs/gallery/list_row-first.png") ||
        !exposed.load(sourceDir() + "/docs/gallery/list_row-exposed.png")) {
        d.problem += " (no view, move in the list, list calls or line in the trace of list_row, or no gallery pictures)";
        return d;
    }
    const double h = vp.back().arg("height"), bottom = ortho.back().arg("bottom"), top = ortho.back().arg("top");
    const double unit = h / (top - bottom);   // pixels a unit: the height spans the view's
    const int w = first.width;                 // the pictures' window, after the reshape
    const double right = w / unit;
    auto col = [&](double x) { return (int)std::floor(x * unit); };
    auto row = [&](double y) { return (int)(h - 1 - std::floor((y - bottom) * unit)); };
    // Each triangle's corner (0.25, 0.25) is red in the picture, and the line starts at its origin.
    for (int k = 0; k < callsPerDrawing; k++) {
        Rgb p = first.at(col(k * move + 0.25), row(0.25));
        if (p != Rgb{255, 0, 0}) {
            d.problem = "list_row: the triangle of call " + std::to_string(k + 1) + " is not at x " + num(k * move) + " in list_row-first.png";
            return d;
        }
    }
    const double origin = callsPerDrawing * move;   // after one drawing
    int lineRow = row(0.5) + 1, lineStart = -1;
    for (int r = row(0.5) - 1; r <= row(0.5) + 1 && lineStart < 0; r++)
        if (first.at(w - 1, r) == Rgb{255, 0, 0}) {
            lineRow = r;
            for (int x = col(origin - move / 2); x < w && lineStart < 0; x++)
                if (first.at(x, r) == Rgb{255, 0, 0})
                    lineStart = x;
        }
    if (lineStart != col(origin + lineEnds[0]) || exposed.at(col(origin + 0.25), row(0.25)) != Rgb{255, 0, 0}) {
        d.problem = "list_row: the line starts at pixel " + std::to_string(lineStart) + " of row " + std::to_string(lineRow) +
                    ", not " + std::to_string(col(origin + lineEnds[0])) + ", or the expose's first triangle is not at x " + num(origin);
        return d;
    }
    const double s = 1.0, ox = 20, sh = 2;   // one pixel across, two down
    Svg svg{"", (int)(ox * 2 + w * s) + 10, 450};
    auto strip = [&](double oy, double start, const std::string &label) {
        svg.text(ox, oy - 8, label);
        svg.rect(ox, oy, w * s, h * sh, "fill=\"black\"");
        auto X = [&](double x) { return ox + x * unit * s; };
        auto Y = [&](double y) { return oy + (top - y) * unit * sh; };
        for (int k = 0; k < callsPerDrawing; k++) {
            double x = start + k * move;
            if (x >= right)
                break;
            svg.body += "  <polygon points=\"" + num(X(x)) + "," + num(Y(0)) + " " + num(std::min(X(x + 1), ox + w * s)) + "," +
                        num(Y(0)) + " " + num(X(x)) + "," + num(Y(1)) + "\" fill=\"red\"/>\n";
            svg.line(X(x), oy + h * sh, X(x), oy + h * sh + 8, "stroke=\"#444\"");
            svg.text(X(x), oy + h * sh + 20, std::to_string(k + 1), "middle");
        }
        double next = start + callsPerDrawing * move;   // where this drawing leaves the origin
        if (next < right) {
            svg.line(X(next), oy + h * sh, X(next), oy + h * sh + 30, "stroke=\"#3070d0\" stroke-width=\"2\"");
            svg.body += "  <text x=\"" + num(X(next) + 5) + "\" y=\"" + num(oy + h * sh + 32) + "\" fill=\"#3070d0\">origin left for the next drawing, x " +
                        num(next) + "</text>\n";
        } else {
            svg.body += "  <text x=\"" + num(ox + w * s) + "\" y=\"" + num(oy + h * sh + 32) +
                        "\" text-anchor=\"end\" fill=\"#3070d0\">origin left for the next drawing: x " + num(next) + ", out of view</text>\n";
        }
        double lx = start + callsPerDrawing * move + lineEnds[0];
        if (lx < right)
            svg.line(X(lx), Y(0.5), ox + w * s, Y(0.5), "stroke=\"red\" stroke-width=\"2\"");
    };
    svg.text(ox, 20, "list_row in its " + std::to_string(w) + " x " + num(h) + " window: " + num(unit) + " pixels a unit, x from 0 to " +
                         num(right) + "; the numbers: the call of the list that draws each triangle,");
    svg.text(ox, 36, "each from the origin the calls before it moved, " + num(move) + " units (" + num(move * unit, 1) +
                         " pixels) a call; drawn twice as tall as the window is");
    strip(70, 0, "after a reshape (the identity loaded): triangles from x 0, the line from x " + num(origin + lineEnds[0]) +
                     ", pixel " + std::to_string(lineStart));
    strip(250, origin, "after an expose (no reshape): the next drawing starts where this one ended, x " + num(origin) +
                           ", pixel " + std::to_string(col(origin)));
    const std::string t = "T(" + num(move) + ")";
    svg.text(ox, 404, "the fourth call draws at M * " + t + " * " + t + " * " + t + ", the moves of the three calls before it; each new");
    svg.text(ox, 420, "matrix multiplies on the right, so it acts first: its corner (1, 0) is moved to x = 1 + " + num(move) + " * 3 = " +
                          num(1 + move * 3) + ",");
    svg.text(ox, 436, "then M, the identity that reshape loaded, leaves it there: pixel edge " + num((1 + move * 3) * unit, 1));
    d.svg = svg.file("list_row: the origin's moves, in two drawings");
    return d;
}

// jitter_persp, seen from the side (x towards the reader): the view's frustum from the eye to
// the far plane, and, magnified at the near plane, the top edge of pass 0's frustum against the
// unshifted one, in pixels of the near plane. The bounds are the trace's glFrustum of pass 0;
// the unshifted frustum is the middle of its bounds moved back to the axis.
Diagram shiftedFrustum()
{
    Diagram d{"jitter_persp-frustum.svg", "", ""};
    std::vector<Call> calls = traced("jitter_persp", [](App &) {}, &d.problem);
    std::vector<Call> vp = callsNamed(calls, "glViewport"), frusta = callsNamed(calls, "glFrustum");
    if (vp.empty() || frusta.empty()) {
        d.problem += " (the trace of jitter_persp has no viewport or frustum)";
        return d;
    }
    const Call &f = frusta[0];
    const double h = vp.back().arg("height"), b = f.arg("bottom"), t = f.arg("top");
    const double zNear = f.arg("zNear"), zFar = f.arg("zFar");
    const double dy = (b + t) / 2, half = (t - b) / 2, pixel = (t - b) / h;   // at the near plane
    Svg svg{"", 760, 470};
    // The side view: z to the left (the eye at the right), y up.
    const double ex = 330, ey = 230, unit = 300 / zFar;
    auto X = [&](double z) { return ex - z * unit; };
    auto Y = [&](double y) { return ey - y * unit; };
    const double farTop = half * zFar / zNear;
    svg.body += "  <polygon points=\"" + num(X(0)) + "," + num(Y(0)) + " " + num(X(zFar)) + "," + num(Y(farTop)) + " " +
                num(X(zFar)) + "," + num(Y(-farTop)) + "\" fill=\"#eef4ff\" stroke=\"#3070d0\"/>\n";
    svg.line(X(zNear), Y(half * 1.8), X(zNear), Y(-half * 1.8), "stroke=\"black\" stroke-width=\"2\"");
    svg.circle(X(0), Y(0), 5, "fill=\"black\"");
    svg.text(X(0), Y(0) + 20, "eye", "middle");
    svg.text(X(zNear), Y(-half * 1.8) + 16, "near plane, " + num(zNear) + " away", "middle");
    svg.text(X(zFar), Y(-farTop) + 16, "far plane, " + num(zFar) + " away", "middle");
    svg.line(X(5), Y(farTop * 5 / zFar), X(5), Y(-farTop * 5 / zFar), "stroke=\"#999\" stroke-dasharray=\"4 4\"");
    svg.text(X(5), Y(-farTop * 5 / zFar) + 16, "the scene, about 5 away", "middle");
    svg.rect(X(zNear) - 6, Y(half) - 6, 12, 12, "fill=\"none\" stroke=\"#d07030\" stroke-width=\"2\"");
    // The inset: the near plane's top edge, a pixel 60 times as large.
    const double ix = 460, iy = 70, z = 60, rows = 4;   // three pixels below the edge, one above
    auto IY = [&](double y) { return iy + ((half + pixel) - y) / pixel * z; };
    svg.rect(ix, iy, 220, rows * z, "fill=\"#f8f8f8\" stroke=\"#d07030\" stroke-width=\"2\"");
    for (int k = 1; k < rows; k++)
        svg.line(ix, iy + k * z, ix + 220, iy + k * z, "stroke=\"#ccc\"");
    svg.line(ix, IY(half), ix + 220, IY(half), "stroke=\"#3070d0\" stroke-width=\"2\" stroke-dasharray=\"6 4\"");
    svg.line(ix, IY(t), ix + 220, IY(t), "stroke=\"#d07030\" stroke-width=\"3\"");
    svg.text(ix + 224, IY(half) + 4, "unshifted top");
    svg.text(ix + 224, IY(t) + 4, "pass 0's top");
    svg.line(X(zNear) + 6, Y(half), ix, iy + rows * z / 2, "stroke=\"#d07030\" stroke-dasharray=\"2 3\"");
    svg.text(ix, iy + rows * z + 20, "at the near plane, the rows of pixels:");
    svg.text(ix, iy + rows * z + 36, "each " + num(pixel, 5) + " units high (" + num(t - b, 4) + " / " + num(h) + ")");
    svg.text(20, 24, "jitter_persp's frustum from the side: a field of view of " +
                         num(2 * std::atan(half / zNear) * 180 / M_PI, 1) + " degrees from the eye, cut at the near and the far plane;");
    svg.text(20, 40, "pass 0 moves it by dy = " + num(dy, 6) + " units at the near plane, " + num(dy / pixel, 3) +
                         " of a pixel, and the picture the other way");
    svg.text(20, 440, "pass 0's glFrustum: bottom " + num(b, 6) + ", top " + num(t, 6) + " (unshifted: -" + num(half, 6) + ", " +
                          num(half, 6) + "); the bounds at the near plane,");
    svg.text(20, 456, "so a shift there is a shift of the whole picture on screen: " + num(-dy / pixel, 3) + " of a pixel up");
    d.svg = svg.file("jitter_persp: the frustum, and pass 0's shift at the near plane");
    return d;
}

// orbit_light's torus, cut through its tube: the ring of the tube's corners (glutSolidTorus's
// sides) around the tube's centre line, each with its normal, from the tube's centre outwards;
// the light's direction at start and after three presses, and which corners face it. The radii
// and the sides come from the source's glutSolidTorus, the light from the trace.
Diagram tubeNormals()
{
    Diagram d{"orbit_light-tube.svg", "", ""};
    std::string source = readFile(sourceDir() + "/shading/orbit_light.cpp");
    std::smatch torus;
    if (!std::regex_search(source, torus, std::regex(R"(glutSolidTorus\(([0-9.]+), ([0-9.]+), ([0-9]+), ([0-9]+)\))"))) {
        d.problem = "no glutSolidTorus in shading/orbit_light.cpp";
        return d;
    }
    std::smatch turn;
    std::vector<Call> calls = traced("orbit_light", [](App &) {}, &d.problem);
    std::vector<double> light;
    for (const Call &c : callsNamed(calls, "glLightfv"))
        if (c.text.find("GL_POSITION") != std::string::npos && light.empty())
            light = arrayArg(c, "params");
    if (!std::regex_search(source, turn, std::regex(R"(spin = \(spin \+ ([0-9]+)\))")) || light.size() != 4) {
        d.problem += " (no turn a press in shading/orbit_light.cpp, or no light position in its trace)";
        return d;
    }
    const double tube = std::stod(torus[1]), ring = std::stod(torus[2]), step = std::stod(turn[1]) * M_PI / 180;
    const int sides = std::stoi(torus[3]);
    // A corner at angle a round the tube faces the light, turned `presses` times about x, when
    // its normal points towards the light's place.
    auto faces = [&](double a, int presses) {
        double r = presses * step, ly = light[1] * std::cos(r) - light[2] * std::sin(r), lz = light[1] * std::sin(r) + light[2] * std::cos(r);
        double py = ring + tube * std::cos(a), pz = tube * std::sin(a);
        return std::cos(a) * (ly - py) + std::sin(a) * (lz - pz) > 0;
    };
    const double ox = 250, oy = 270, unit = 460;   // the upper cut of the tube, y up, z towards the eye to the right
    auto X = [&](double zz) { return ox + zz * unit; };
    auto Y = [&](double yy) { return oy - (yy - ring) * unit; };
    Svg svg{"", 640, 560};
    std::string pts;
    for (int k = 0; k < sides; k++) {
        double a = 2 * M_PI * k / sides;
        pts += num(X(tube * std::sin(a))) + "," + num(Y(ring + tube * std::cos(a))) + " ";
    }
    svg.circle(X(0), Y(ring), tube * unit, "fill=\"none\" stroke=\"#bbb\" stroke-dasharray=\"4 4\"");
    svg.body += "  <polygon points=\"" + pts.substr(0, pts.size() - 1) + "\" fill=\"#f3dcc0\" stroke=\"#8a5a2b\" stroke-width=\"2\"/>\n";
    svg.circle(X(0), Y(ring), 4, "fill=\"#8a5a2b\"");
    svg.text(X(0) + 8, Y(ring) + 16, "the tube's centre, " + num(ring) + " from the axis");
    for (int k = 0; k < sides; k++) {
        double a = 2 * M_PI * k / sides, ny = std::cos(a), nz = std::sin(a);
        double px = X(tube * nz), py = Y(ring + tube * ny);
        arrow(svg, px, py, nz, ny, 60, faces(a, 0) ? "#d08000" : "#555", "n" + std::to_string(k));
        if (faces(a, 3))
            svg.circle(px, py, 9, "fill=\"none\" stroke=\"#3070d0\" stroke-width=\"3\"");
    }
    svg.text(20, 24, "orbit_light's torus cut through its upper tube, magnified: the " + std::to_string(sides) +
                         " corners glutSolidTorus gives each ring round the tube (radius " + num(tube, 3) + "),");
    svg.text(20, 40, "and each corner's normal n, square to the tube, pointing away from its centre line");
    svg.text(20, 506, "orange: the corners whose normals face the light at start, in front on the eye's side (to the right),");
    svg.text(20, 522, "at (" + num(light[0]) + ", " + num(light[1]) + ", " + num(light[2]) + "); blue rings: those that face it after three presses of " +
                          num(step * 180 / M_PI) + " degrees each about x,");
    svg.text(20, 538, "the light then below the torus: the lit side of the tube turns with the light");
    d.svg = svg.file("orbit_light: the tube's corners and their normals");
    return d;
}

// smooth_cube as the window shows it: the cube's corners taken through the program's own moves
// (the trace's glTranslatef and glRotatef of a redraw) and its perspective (the source's
// gluPerspective), each labelled with its number and the bounds it lies on (x0 or x1, y0 or
// y1, z0 or z1, as drawCube names them); the near faces, each named by the bound its corners
// share, and the far face whose winding makes GL draw it. The area the corners enclose must be
// the cube's pixels in the depth-tested picture.
Diagram cubeOnScreen()
{
    Diagram d{"smooth_cube-screen.svg", "", ""};
    std::vector<Call> calls = traced("smooth_cube", [](App &) {}, &d.problem);
    std::string source = readFile(sourceDir() + "/blending/smooth_cube.cpp");
    std::vector<Call> vp = callsNamed(calls, "glViewport"), moves = callsNamed(calls, "glTranslatef"),
                      turns = callsNamed(calls, "glRotatef");
    std::smatch persp, bounds;
    bool found = std::regex_search(source, persp, std::regex(R"(gluPerspective\(([0-9.]+),)")) &&
                 std::regex_search(source, bounds, std::regex(R"(drawCube\((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\);)"));
    int set = 0;
    double corner[8][3] = {};   // -1: the low bound, 1: the high one
    static const std::regex boundRe(R"(((?:v\[\d\]\[\d\] = )+)\(GLfloat\)[xyz]([01]);)");
    static const std::regex entryRe(R"(v\[(\d)\]\[(\d)\])");
    for (std::sregex_iterator it(source.begin(), source.end(), boundRe), end; it != end; ++it) {
        std::string lhs = (*it)[1];
        for (std::sregex_iterator e(lhs.begin(), lhs.end(), entryRe); e != end; ++e, set++)
            corner[std::stoi((*e)[1])][std::stoi((*e)[2])] = (*it)[2] == "1" ? 1 : -1;
    }
    std::vector<std::vector<int>> quads;
    size_t at = source.find("indices[NFACE][4] = {");
    static const std::regex quadRe(R"(\{(\d), (\d), (\d), (\d)\})");
    std::string list = at == std::string::npos ? "" : source.substr(at, source.find("};", at) - at);
    for (std::sregex_iterator it(list.begin(), list.end(), quadRe), end; it != end; ++it)
        quads.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
    Image tested;
    if (vp.empty() || moves.empty() || turns.size() < 2 || !found || set != 24 || quads.size() != 6 ||
        !tested.load(sourceDir() + "/docs/gallery/smooth_cube-tested.png")) {
        d.problem += " (no viewport, move or two turns in the trace of smooth_cube, no perspective, cube or quads in its "
                     "source, or no gallery picture)";
        return d;
    }
    const double w = vp.back().arg("width"), h = vp.back().arg("height"), f = 1 / std::tan(std::stod(persp[1]) * M_PI / 360);
    // The corner in eye coordinates: the first turn applied last, as GL multiplies on the right.
    auto eye = [&](int n, double out[3]) {
        double p[3];
        for (int k = 0; k < 3; k++)
            p[k] = std::stod(bounds[1 + 2 * k + (corner[n][k] > 0 ? 1 : 0)]);
        for (int i = (int)turns.size() - 1; i >= (int)turns.size() - 2; i--) {   // the redraw's two turns, the last first
            const Call &r = turns[i];
            double a = r.arg("angle") * M_PI / 180, c = std::cos(a), s = std::sin(a), q[3] = {p[0], p[1], p[2]};
            if (r.arg("x") == 1) {
                p[1] = c * q[1] - s * q[2], p[2] = s * q[1] + c * q[2];
            } else if (r.arg("y") == 1) {
                p[0] = c * q[0] + s * q[2], p[2] = -s * q[0] + c * q[2];
            }
        }
        out[0] = p[0] + moves.back().arg("x"), out[1] = p[1] + moves.back().arg("y"), out[2] = p[2] + moves.back().arg("z");
    };
    // Window x and y (from the bottom-left) of each corner.
    double sx[8], sy[8], e[8][3];
    for (int n = 0; n < 8; n++) {
        eye(n, e[n]);
        sx[n] = (f * h / w * e[n][0] / -e[n][2] + 1) / 2 * w;
        sy[n] = (f * e[n][1] / -e[n][2] + 1) / 2 * h;
    }
    // The part of the window round the cube, magnified.
    double x0 = w, x1 = 0, y0 = h, y1 = 0;
    for (int n = 0; n < 8; n++)
        x0 = std::min(x0, sx[n]), x1 = std::max(x1, sx[n]), y0 = std::min(y0, sy[n]), y1 = std::max(y1, sy[n]);
    x0 = std::floor(x0) - 30, x1 = std::ceil(x1) + 30, y0 = std::floor(y0) - 16, y1 = std::ceil(y1) + 16;
    const double z = 4, ox = 20, oy = 50;
    auto X = [&](int n) { return ox + (sx[n] - x0) * z; };
    auto Y = [&](int n) { return oy + (y1 - sy[n]) * z; };
    Svg svg{"", (int)(ox + (x1 - x0) * z + 330), (int)(oy + (y1 - y0) * z + 60)};
    svg.rect(ox, oy, (x1 - x0) * z, (y1 - y0) * z, "fill=\"black\"");
    // The mean colour of the depth-tested picture's pixels whose centres lie inside a quad.
    auto meanInside = [&](const std::vector<int> &q) {
        long sum[3] = {0, 0, 0}, count = 0;
        for (int py = 0; py < (int)h; py++)
            for (int px = 0; px < (int)w; px++) {
                double cx = px + 0.5, cy = h - py - 0.5;
                bool inside = true;
                double sign = 0;
                for (int i = 0; i < 4; i++) {
                    int a = q[i], b = q[(i + 1) % 4];
                    double cross = (sx[b] - sx[a]) * (cy - sy[a]) - (sy[b] - sy[a]) * (cx - sx[a]);
                    if (sign == 0)
                        sign = cross;
                    inside = inside && cross * sign > 0;
                }
                if (!inside)
                    continue;
                Rgb p = tested.at(px, py);
                sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, count++;
            }
        return count ? Rgb{(int)(sum[0] / count), (int)(sum[1] / count), (int)(sum[2] / count)} : Rgb{0, 0, 0};
    };
    // Each quad: its shared bound, whether it faces the eye, and whether its winding on screen
    // is counter-clockwise (drawn, with back faces culled).
    double area = 0;
    std::vector<std::string> notes;
    std::vector<std::vector<int>> nearQuads;
    const char *axis = "xyz";
    for (const std::vector<int> &q : quads) {
        std::string name;
        for (int k = 0; k < 3; k++)
            if (corner[q[0]][k] == corner[q[1]][k] && corner[q[0]][k] == corner[q[2]][k] && corner[q[0]][k] == corner[q[3]][k])
                name = std::string(1, axis[k]) + (corner[q[0]][k] > 0 ? "1" : "0");
        double turn = 0, cx = 0, cy = 0, out[3] = {0, 0, 0}, mid[3] = {0, 0, 0};
        for (int i = 0; i < 4; i++) {
            int a = q[i], b = q[(i + 1) % 4];
            turn += sx[a] * sy[b] - sx[b] * sy[a];
            cx += X(a) / 4, cy += Y(a) / 4;
            for (int k = 0; k < 3; k++)
                mid[k] += e[a][k] / 4;
        }
        double centre[3] = {0, 0, 0};
        for (int n = 0; n < 8; n++)
            for (int k = 0; k < 3; k++)
                centre[k] += e[n][k] / 8;
        for (int k = 0; k < 3; k++)
            out[k] = mid[k] - centre[k];   // the face's outward direction
        bool near = out[0] * -mid[0] + out[1] * -mid[1] + out[2] * -mid[2] > 0, drawn = turn > 0;
        if (near) {
            area += std::fabs(turn) / 2;
            nearQuads.push_back(q);
        }
        if (!near && !drawn)
            continue;
        std::string pts;
        for (int k : q)
            pts += num(X(k)) + "," + num(Y(k)) + " ";
        svg.body += "  <polygon points=\"" + pts.substr(0, pts.size() - 1) + "\" " +
                    (near ? "fill=\"" + hex(meanInside(q)) + "\" stroke=\"white\" stroke-width=\"1.5\""
                          : "fill=\"none\" stroke=\"#ff4040\" stroke-width=\"2.5\" stroke-dasharray=\"7 4\"") + "/>\n";
        if (near) {
            svg.body += "  <text x=\"" + num(cx) + "\" y=\"" + num(cy + 5) + "\" text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\" fill=\"black\">" +
                        name + "</text>\n";
            notes.push_back("face " + name + " {" + std::to_string(q[0]) + ", " + std::to_string(q[1]) + ", " + std::to_string(q[2]) +
                            ", " + std::to_string(q[3]) + "}: near");
        } else {
            notes.push_back("face " + name + " {" + std::to_string(q[0]) + ", " + std::to_string(q[1]) + ", " + std::to_string(q[2]) +
                            ", " + std::to_string(q[3]) + "}: far, but wound");
            notes.push_back("    counter-clockwise on screen: drawn, and");
            notes.push_back("    added over the near faces (red dashes):");
            notes.push_back("    the bright patch of the start picture");
        }
    }
    const int lit = tested.count([](Rgb p) { return p != Rgb{0, 0, 0}; });
    if (std::fabs(area - lit) > lit * 0.03) {
        d.problem = "smooth_cube: the near faces enclose " + std::to_string(std::lround(area)) + " pixels, the depth-tested picture has " + std::to_string(lit);
        return d;
    }
    for (int n = 0; n < 8; n++) {
        Rgb c{n & 1 ? 255 : 0, n & 2 ? 255 : 0, n & 4 ? 255 : 0};
        // The corner behind the cube, on no near face, lies inside the picture of the near ones.
        bool behind = true;
        for (const std::vector<int> &q : quads)
            for (int k : q)
                if (k == n && std::find(nearQuads.begin(), nearQuads.end(), q) != nearQuads.end())
                    behind = false;
        svg.circle(X(n), Y(n), 6, "fill=\"" + hex(c) + "\" stroke=\"white\"");
        std::string label = std::to_string(n) + ": " + (corner[n][0] > 0 ? "x1 " : "x0 ") + (corner[n][1] > 0 ? "y1 " : "y0 ") +
                            (corner[n][2] > 0 ? "z1" : "z0") + (behind ? ", behind" : "");
        bool right = sx[n] > (x0 + x1) / 2;
        if (behind)
            svg.body += "  <text x=\"" + num(X(n) + 9) + "\" y=\"" + num(Y(n) - 8) + "\" fill=\"black\">" + esc(label) + "</text>\n";
        else
            svg.label(X(n) + (right ? 10 : -10), Y(n) + (sy[n] > (y0 + y1) / 2 ? -8 : 17), label, right ? "start" : "end");
    }
    double ty = oy + 12, tx = ox + (x1 - x0) * z + 20;
    for (const std::string &n : notes)
        svg.text(tx, ty, n), ty += 17;
    svg.text(tx, ty + 10, "the near faces enclose " + std::to_string(std::lround(area)) + " pixels;");
    svg.text(tx, ty + 27, "the depth-tested picture has " + std::to_string(lit));
    svg.text(tx, ty + 52, "each near face filled with the mean colour");
    svg.text(tx, ty + 69, "of its pixels in the depth-tested picture");
    svg.text(20, 22, "smooth_cube's window round the cube, magnified " + num(z, 1) + " times: the corners where the program's moves and perspective put them,");
    svg.text(20, 38, "each with its number (red, green, blue: bits 0, 1, 2) and the bounds it lies on");
    svg.text(20, oy + (y1 - y0) * z + 24, "x0, x1, y0, y1, z0, z1: drawCube's low and high bounds; a face is named by the bound its four corners share");
    d.svg = svg.file("smooth_cube: the corners and faces on screen");
    return d;
}

// ---- Small effects magnified: the same pixels of gallery pictures side by side, each pixel a
// block, so that a difference of a pixel or a level can be seen.

struct Panel {
    std::string picture;   // in docs/gallery
    std::string caption;
};

// The `size` x `size` pixels from window pixel (x, y) of each panel's picture, `scale` times
// as large, side by side, with the pixels' columns and rows numbered at their centres.
Diagram magnified(const std::string &file, const std::string &title, const std::vector<Panel> &panels, int x, int y,
                  int size, int scale, const std::vector<std::string> &footer, int amplify = 0)
{
    Diagram d{file, "", ""};
    std::vector<Image> pictures(panels.size());
    for (size_t i = 0; i < panels.size(); i++)
        if (!pictures[i].load(sourceDir() + "/docs/gallery/" + panels[i].picture)) {
            d.problem = "no docs/gallery/" + panels[i].picture;
            return d;
        }
    const int ox = 44, oy = 58, gap = 40, side = size * scale;
    const size_t shown = panels.size() + (amplify ? 1 : 0);   // and the difference of the last two, amplified
    Svg svg{"", (int)(ox + shown * (side + gap)), oy + side + 44 + 16 * (int)footer.size()};
    svg.text(ox, 20, title);
    for (size_t i = 0; i < panels.size(); i++) {
        double px0 = ox + i * (side + gap);
        svg.text(px0, 42, panels[i].caption);
        for (int r = 0; r < size; r++)
            for (int c = 0; c < size;) {   // a run of one colour as one block
                int run = 1;
                while (c + run < size && pictures[i].at(x + c + run, y + r) == pictures[i].at(x + c, y + r))
                    run++;
                svg.rect(px0 + c * scale, oy + r * scale, run * scale, scale, "fill=\"" + hex(pictures[i].at(x + c, y + r)) + "\"");
                c += run;
            }
        svg.rect(px0, oy, side, side, "fill=\"none\" stroke=\"#444\"");
        for (int c = 0; c < size; c += size > 32 ? 8 : 4)
            svg.body += "  <text x=\"" + num(px0 + (c + 0.5) * scale) + "\" y=\"" + num(oy + side + 14) +
                        "\" text-anchor=\"middle\" font-size=\"9\">" + std::to_string(x + c) + "</text>\n";
    }
    if (amplify) {
        const Image &a = pictures[panels.size() - 2], &b = pictures.back();
        double px0 = ox + panels.size() * (side + gap);
        svg.text(px0, 42, "right less left, " + std::to_string(amplify) + " times");
        for (int r = 0; r < size; r++)
            for (int c = 0; c < size; c++) {
                Rgb p = a.at(x + c, y + r), q = b.at(x + c, y + r);
                int v = std::clamp((q.r + q.g + q.b - p.r - p.g - p.b) * amplify / 3, -255, 255);
                if (v < 0) {
                    d.problem = panels.back().picture + " is darker than " + panels[panels.size() - 2].picture + " at (" +
                                std::to_string(x + c) + ", " + std::to_string(y + r) + ")";
                    return d;
                }
                svg.rect(px0 + c * scale, oy + r * scale, scale, scale, "fill=\"" + hex(Rgb{v, v, v}) + "\"");
            }
        svg.rect(px0, oy, side, side, "fill=\"none\" stroke=\"#444\"");
    }
    for (int r = 0; r < size; r += size > 32 ? 8 : 4)
        svg.body += "  <text x=\"" + num(ox - 4) + "\" y=\"" + num(oy + (r + 0.5) * scale + 3) +
                    "\" text-anchor=\"end\" font-size=\"9\">" + std::to_string(y + r) + "</text>\n";
    for (size_t k = 0; k < footer.size(); k++)
        svg.text(ox, oy + side + 36 + 16.0 * k, footer[k]);
    d.svg = svg.file(title);
    return d;
}

// jitter_ortho with ten times the offsets: the cube's left edge, the unchanged program's
// beside the variant's, where each pass leaves its own copy a few pixels from the others.
Diagram ghostsMagnified()
{
    return magnified("jitter_ortho-ghosts.svg", "jitter_ortho: the cube's left edge, each pixel 10 times as large",
                     {{"jitter_ortho-start.png", "the program: offsets within a pixel"},
                      {"jitter_ortho-try-wide-jitter.png", "wide-jitter: ten times the offsets"}},
                     2, 128, 24, 10,
                     {"the same pixels of the two gallery pictures; columns along the bottom, rows along the left;",
                      "on the right each pass's copy of the edge lies a few pixels from the others"});
}

// jitter_persp's start picture with the sums in memory beside the one Mesa 22.3's accumulation
// buffer returns, at the sphere's edge.
Diagram bufferMagnified()
{
    return magnified("jitter_persp-buffer.svg", "jitter_persp: the sphere's top edge, each pixel 10 times as large",
                     {{"jitter_persp-start.png", "the sums in memory"}, {"jitter_persp-buffer.png", "the accumulation buffer (Mesa 22.3)"}},
                     199, 37, 24, 10,
                     {"the same pixels of the two gallery pictures, and how much brighter the buffer's are, in the mean of the",
                      "three channels, eight times as much: white where it is brighter, black where the two are the same"},
                     8);
}

// Whole pictures side by side, each pixel a block `scale` wide, drawn as runs of one colour
// along each row (the board's flat squares make few of them).
void picturePanels(Svg &svg, const std::vector<std::pair<Image, std::string>> &panels, int scale, int ox, int oy)
{
    int x = ox;
    for (const auto &[img, caption] : panels) {
        svg.text(x, oy - 10, caption);
        for (int r = 0; r < img.height; r++)
            for (int c = 0; c < img.width;) {
                int run = 1;
                while (c + run < img.width && img.at(c + run, r) == img.at(c, r))
                    run++;
                svg.rect(x + c * scale, oy + r * scale, run * scale, scale, "fill=\"" + hex(img.at(c, r)) + "\"");
                c += run;
            }
        svg.rect(x, oy, img.width * scale, img.height * scale, "fill=\"none\" stroke=\"#444\"");
        x += img.width * scale + 40;
    }
}

// board_pick pressed at (50, 65), 1.67 pixels above the line below the centre square: the
// unchanged program, captured after that press, beside the one-pixel variant's gallery picture
// after the same press. The first steps two squares, the second one.
Diagram pressedBelowTheLine()
{
    Diagram d{"board_pick-pick-1x1.svg", "", ""};
    const int px = 50, py = 65;
    Image unchanged;
    traced("board_pick", [&](App &app) {
        Image before = app.settled();
        app.click(1, px, py);
        unchanged = app.waitChange(before);
        app.idle();
        unchanged = app.settled();
    }, &d.problem);
    Image variant;
    if (unchanged.empty() || !variant.load(sourceDir() + "/docs/gallery/board_pick-try-pick-1x1.png")) {
        d.problem += " (no picture of board_pick after a press at (50, 65), or no gallery picture board_pick-try-pick-1x1.png)";
        return d;
    }
    if (unchanged.width != variant.width || unchanged.height != variant.height || unchanged.diff(variant) == 0) {
        d.problem = "board_pick: the unchanged program and the pick-1x1 variant give the same picture after a press at (50, 65)";
        return d;
    }
    const int scale = 3, ox = 20, oy = 60;
    Svg svg{"", ox + 2 * (unchanged.width * scale + 40), oy + unchanged.height * scale + 60};
    svg.text(ox, 20, "board_pick after one press at (" + std::to_string(px) + ", " + std::to_string(py) +
                         "), magnified " + std::to_string(scale) + " times; the red ring: the press");
    picturePanels(svg, {{unchanged, "the program: a 5 x 5 pick region"}, {variant, "pick-1x1: a 1 x 1 region"}}, scale, ox, oy);
    for (int k = 0; k < 2; k++)
        svg.circle(ox + k * (unchanged.width * scale + 40) + (px + 0.5) * scale, oy + (py + 0.5) * scale, 6,
                   "fill=\"none\" stroke=\"red\" stroke-width=\"2\"");
    svg.text(ox, oy + unchanged.height * scale + 24, "left: the centre square and the one below it step, as the region reaches across the line;");
    svg.text(ox, oy + unchanged.height * scale + 40, "right: the centre square alone");
    d.svg = svg.file("board_pick: the same press with a 5 x 5 and a 1 x 1 pick region");
    return d;
}

// smooth_cube at pixel (96, 66), where the far face x1, wound like a near face, lies behind a
// near face: its fragment's path at start (no depth test, added) and after t (tested,
// dropped). The factors and the enables come from the trace, the colours from the pictures.
Diagram cubePath()
{
    Diagram d{"smooth_cube-fragment.svg", "", ""};
    std::vector<Call> calls = traced("smooth_cube", [](App &) {}, &d.problem);
    auto [sname, dname] = blendFactors(calls);
    Image start, tested;
    if (sname.empty() || !enabled(calls, "GL_CULL_FACE") || !start.load(sourceDir() + "/docs/gallery/smooth_cube-start.png") ||
        !tested.load(sourceDir() + "/docs/gallery/smooth_cube-tested.png")) {
        d.problem += " (no glBlendFunc or culling in the trace of smooth_cube, or no gallery pictures)";
        return d;
    }
    const int px = 96, py = 66;
    Rgb near = tested.at(px, py), sum = start.at(px, py);
    if (sum == near || sum.r < near.r || sum.g < near.g || sum.b < near.b) {
        d.problem = "smooth_cube: at (96, 66) the start picture " + levels(sum) + " does not add to the depth-tested " + levels(near);
        return d;
    }
    std::vector<Stage> stages = {
        {"fragment", {"the far face x1's,", "drawn after the near", "faces; inside the face", "its alpha is 1 (its", "coverage)"}, true},
        {"culling", {"before the fragments:", "x1 is wound counter-", "clockwise on screen,", "like a near face,", "so it is kept"}, true},
        {"depth test", {"at start: off, so the", "far fragment goes on;", "after t: on, and it", "fails behind the", "near face"}, true},
        {"blending", {"at start: src * alpha", "+ dst * 1 (" + sname + ",", dname + "):", "added to the near", "face's " + levels(near)}, true},
        {"colour buffer", {"at start " + levels(sum) + ";", "after t " + levels(near) + ",", "the near face alone"}, true},
    };
    std::vector<std::string> heading = {"smooth_cube: the path of the far face x1's fragment at pixel (96, 66), behind a near face"};
    std::vector<std::string> footer = {
        "the far face adds " + levels(Rgb{sum.r - near.r, sum.g - near.g, sum.b - near.b}) +
            " here at start, where green was at its ceiling already;",
        "after t the depth test keeps the near face's depth and drops the far fragment: the bright patch is gone"};
    d.svg = fragmentPathSvg("smooth_cube: the path of the far face's fragment", heading, stages, footer);
    return d;
}

} // namespace

std::vector<Diagram> drawDiagrams()
{
    return {triangleFrame(), pickBox(),   lightPath(),  poleVectors(), nameStack(),   passOffsets(), cubeCorners(),
            blendOrderPath(), lineCoverage(), linesPath(), maskedPath(),  sceneOffsets(), rowMoves(),
            shiftedFrustum(), tubeNormals(), cubeOnScreen(), ghostsMagnified(), bufferMagnified(),
            pressedBelowTheLine(), cubePath()};
}

} // namespace demo
