#include "diagrams.h"

#include "apitrace.h"
#include "app.h"
#include "programs.h"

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
    while (t.back() == '0')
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
    Svg svg{"", (int)(ox + w * s + 100), (int)(oy + h * s + 100)};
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
    svg.text(ox - 60, oy + h * s + 86, "the px marks are pixel edges, counted from the left and from the top");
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
    for (int c = 0; c <= cols; c += 2)
        svg.text(ox + c * z, oy - 6, num(x0 + c), "middle");
    for (int r = 0; r <= rows; r += 2)
        svg.text(ox + cols * z + 4, oy + r * z + 4, num(y0 + r));   // the rows, along the right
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
        {"numbers: window pixels from the", "top-left (press and picture)"}};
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

} // namespace

std::vector<Diagram> drawDiagrams()
{
    return {triangleFrame(), pickBox(), lightPath(), poleVectors(), nameStack(), passOffsets(), cubeCorners()};
}

} // namespace demo
