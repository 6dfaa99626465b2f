// masked_blend's sphere colours worked out as GL makes them (docs/lessons/masked_blend.md): lit
// at the corners of glutSolidSphere's triangles, and mixed across each triangle by the weights of
// the pixel's centre. The corners come back from GL by feedback, and the sums, from the program's
// numbers, are checked against their colours and against the program's pixels.
#include "checks.h"
#include "context.h"
#include "lessons.h"
#include "programs.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo_frame.h"
#include "../tools/gallery.h"

// The program's source in a namespace of its own, main renamed out of the way. Noted on the way:
// the sphere glutSolidSphere is given, and a mark in the feedback before each list is drawn.
#define main program_main
namespace masked_blend_src {
double sphereRadius = NAN;
int sphereSlices = 0, sphereStacks = 0;
bool markLists = false;
// The matrices each list is drawn under, the last drawing's.
GLdouble modelview[16], projection[16];
GLint viewport[4];
void noteList()
{
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
}
// The first diffuse colour and emission display gives (the sphere's), init's specular colour,
// shininess and light position.
GLfloat sphereDiffuse[4], sphereEmission[4], specular[4], shininess = NAN, lightPosition[4];
void noteMaterial(GLenum pname, const GLfloat *v, bool *diffuseGiven, bool *emissionGiven)
{
    const int n = pname == GL_SHININESS ? 1 : 4;
    GLfloat *to = pname == GL_SPECULAR ? specular : pname == GL_SHININESS ? &shininess
                : pname == GL_DIFFUSE && !*diffuseGiven ? (*diffuseGiven = true, sphereDiffuse)
                : pname == GL_EMISSION && !*emissionGiven ? (*emissionGiven = true, sphereEmission) : nullptr;
    if (to)
        std::copy(v, v + n, to);
}
bool diffuseGiven = false, emissionGiven = false;
#define glutSolidSphere(r, slices, stacks) \
    (sphereRadius = (r), sphereSlices = (slices), sphereStacks = (stacks), glutSolidSphere(r, slices, stacks))
#define glCallList(list) ((list) == sphereList ? noteList() : (void)0, \
                          (markLists ? glPassThrough((GLfloat)(list)) : (void)0), glCallList(list))
#define glMaterialfv(face, pname, v) (noteMaterial(pname, v, &diffuseGiven, &emissionGiven), glMaterialfv(face, pname, v))
#define glLightfv(light, pname, v) \
    ((pname) == GL_POSITION ? (void)std::copy(v, v + 4, lightPosition) : (void)0, glLightfv(light, pname, v))
#include "../../blending/masked_blend.cpp"
#undef glutSolidSphere
#undef glCallList
#undef glMaterialfv
#undef glLightfv
}
#undef main

using demo::Image;
using demo::Rgb;
using demo::fixed;

namespace {

// A number as the lessons write it: up to `places` decimals, no trailing zeros.
std::string trimmed(double v, int places = 3)
{
    std::string s = fixed(v, places);
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.'))
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string v3(const double *v, int places = 3)
{
    return "(" + trimmed(v[0], places) + ", " + trimmed(v[1], places) + ", " + trimmed(v[2], places) + ")";
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void unit(double v[3])
{
    const double n = std::sqrt(dot(v, v));
    for (int i = 0; i < 3; i++)
        v[i] /= n;
}

const int kSize = 500;   // the program's window

// One corner of a triangle as GL feeds it back: its window place and depth, its lit colour.
struct Corner {
    double x, y, depth;
    double rgb[3];
};
using Triangle = std::array<Corner, 3>;

// The program's start frame drawn in this process, its picture, and the sphere's triangles fed
// back by the same drawing.
struct Start {
    Image picture;
    std::vector<Triangle> sphere;
};

Start drawStart()
{
    using namespace masked_blend_src;
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kSize, kSize);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPushMatrix();
        glLoadIdentity();
    }
    solidZ = MAXZ;
    transparentZ = MINZ;
    init();
    reshape(kSize, kSize);
    Start s;
    display();
    glFinish();
    std::vector<unsigned char> px((size_t)kSize * kSize * 3);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    s.picture.width = s.picture.height = kSize;
    for (int y = kSize - 1; y >= 0; y--)
        for (int x = 0; x < kSize; x++) {
            const unsigned char *p = &px[((size_t)y * kSize + x) * 3];
            s.picture.pixels.push_back(Rgb{p[0], p[1], p[2]});
        }

    std::vector<GLfloat> fb(1 << 20);
    glFeedbackBuffer((GLsizei)fb.size(), GL_3D_COLOR, fb.data());
    glRenderMode(GL_FEEDBACK);
    markLists = true;
    display();
    markLists = false;
    const GLint n = glRenderMode(GL_RENDER);
    EXPECT_GT(n, 0) << "the feedback buffer overflowed or stayed empty";
    GLfloat list = 0;
    for (GLint i = 0; i < n;) {
        if (fb[i] == (GLfloat)GL_PASS_THROUGH_TOKEN) {
            list = fb[i + 1];
            i += 2;
        } else if (fb[i] == (GLfloat)GL_POLYGON_TOKEN) {
            const int count = (int)fb[i + 1];
            EXPECT_EQ(count, 3) << "a sphere of triangles";
            if (list == (GLfloat)sphereList && count == 3) {
                Triangle t;
                for (int k = 0; k < 3; k++) {
                    const GLfloat *p = &fb[i + 2 + 7 * k];   // x, y, depth, then RGBA
                    t[k] = Corner{p[0], p[1], p[2], {p[3], p[4], p[5]}};
                }
                s.sphere.push_back(t);
            }
            i += 2 + 7 * count;
        } else {
            ADD_FAILURE() << "a feedback token other than a polygon or a mark: " << fb[i];
            break;
        }
    }
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPopMatrix();
    }
    glPopAttrib();
    return s;
}



// The lighting sum of one channel for a normal n (in eye coordinates, length 1) with the
// program's numbers: the light model's ambient times the material's, the diffuse term, the
// specular term n.h^shininess where the side faces the light, each channel held at 1.
struct Lighting {
    double ambient[3], diffuse[3], emission[3], specular[3], shininess;
    double l[3], h[3];   // the light's direction and the halfway direction, length 1

    double ndotl(const double n[3]) const { return dot(n, l); }
    double highlight(const double n[3]) const { return ndotl(n) > 0 ? std::pow(std::max(dot(n, h), 0.0), shininess) : 0; }
    double channel(const double n[3], int c) const
    {
        const double v = emission[c] + ambient[c] + std::max(ndotl(n), 0.0) * diffuse[c] + highlight(n) * specular[c];
        return std::clamp(v, 0.0, 1.0);
    }
};

// The lighting as the program sets it up (noted on the way) and GL's defaults it leaves; the eye
// is GL's default, infinitely far along +z.
Lighting programLighting()
{
    using namespace masked_blend_src;
    Lighting g;
    GLfloat model[4], material[4], light[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, material);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, light);
    GLfloat lightSpecular[4];
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    for (int c = 0; c < 3; c++) {
        g.ambient[c] = (double)model[c] * material[c];
        g.diffuse[c] = (double)sphereDiffuse[c] * light[c];
        g.emission[c] = sphereEmission[c];
        g.specular[c] = (double)specular[c] * lightSpecular[c];
        g.l[c] = lightPosition[c];
    }
    g.shininess = shininess;
    unit(g.l);
    const double eye[3] = {0, 0, 1};
    for (int c = 0; c < 3; c++)
        g.h[c] = g.l[c] + eye[c];
    unit(g.h);
    return g;
}

// A corner of the sphere's tessellation: stack i from the near pole, slice j round the axis,
// and the round sphere's normal there.
struct LatticeCorner {
    int stack = -1, slice = -1;
    double n[3] = {0, 0, 0};
    double off = 1e9;   // how far, in pixels, its projection lies from the corner fed back
};

// The lattice corner whose window place is that of the fed-back corner.
LatticeCorner latticeCorner(const Corner &fed)
{
    using namespace masked_blend_src;
    LatticeCorner best;
    for (int i = 0; i <= sphereStacks; i++)
        for (int j = 0; j < sphereSlices; j++) {
            const double t = M_PI * i / sphereStacks, f = 2 * M_PI * j / sphereSlices;
            const double n[3] = {std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)};
            GLdouble wx, wy, wz;
            gluProject(sphereRadius * n[0], sphereRadius * n[1], sphereRadius * n[2], modelview, projection, viewport, &wx, &wy, &wz);
            const double off = std::hypot(wx - fed.x, wy - fed.y) + kSize * std::fabs(wz - fed.depth);
            if (off < best.off) {
                best.stack = i, best.slice = j, best.off = off;
                std::copy(n, n + 3, best.n);
            }
        }
    return best;
}

// The sphere's nearest triangle over the pixel's centre, and the centre's weights in it.
struct Covering {
    const Triangle *t = nullptr;
    double w[3] = {0, 0, 0};
};

Covering covering(const std::vector<Triangle> &sphere, int px, int py)
{
    const double cx = px + 0.5, cy = kSize - 1 - py + 0.5;   // GL counts rows from the bottom
    Covering best;
    for (const Triangle &t : sphere) {
        const double area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
        if (std::fabs(area) < 1e-9)
            continue;   // the poles' slivers
        double w[3], depth = 0;
        for (int k = 0; k < 3; k++) {
            const Corner &a = t[(k + 1) % 3], &b = t[(k + 2) % 3];
            w[k] = ((b.x - a.x) * (cy - a.y) - (cx - a.x) * (b.y - a.y)) / area;
        }
        if (w[0] < 0 || w[1] < 0 || w[2] < 0)
            continue;
        for (int k = 0; k < 3; k++)
            depth += w[k] * t[k].depth;
        double bestDepth = 2;
        if (best.t)
            for (int k = 0; k < 3; k++)
                bestDepth = k ? bestDepth + best.w[k] * (*best.t)[k].depth : best.w[k] * (*best.t)[k].depth;
        if (depth < bestDepth) {   // the depth test keeps the nearest
            best.t = &t;
            std::copy(w, w + 3, best.w);
        }
    }
    return best;
}

// The round sphere's normal at the point under the pixel's centre.
void roundNormal(int px, int py, double n[3])
{
    using namespace masked_blend_src;
    GLdouble ox, oy, oz;
    gluUnProject(px + 0.5, kSize - 1 - py + 0.5, 0, modelview, projection, viewport, &ox, &oy, &oz);
    const double r = sphereRadius;
    n[0] = ox / r, n[1] = oy / r, n[2] = std::sqrt(r * r - ox * ox - oy * oy) / r;
}


}  // namespace

// The lit colours GL gives the sphere's corners are the sum of the four terms with the program's
// numbers, at the round sphere's normal there; the pixels are those colours mixed by the weights
// of the pixel's centre, and not the sum at the pixel's own point of the round sphere.
TEST(MaskedBlendSphere, ItsPixelsAreTheCornersColoursMixed)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // Measured on llvmpipe of Mesa 22.3; zink of Mesa 22.3 crashes feeding the lit sphere back.
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kSize, kSize);
    if (std::string why = demo::notTheMeasuredGL((const char *)glGetString(GL_RENDERER), (const char *)glGetString(GL_VERSION));
        !why.empty())
        GTEST_SKIP() << why;
    using namespace masked_blend_src;
    Start s = drawStart();
    const Lighting g = programLighting();
    ASSERT_EQ(s.sphere.size() > 0, true) << "no sphere triangles fed back";
    // The sphere's modelview only moves it: its normals reach eye coordinates unturned.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(modelview[c * 4 + r], r == c ? 1.0 : 0.0);

    EXPECT_LESSON_SAYS("masked_blend", "GL adds up the four terms only at the corners of the sphere's triangles");
    EXPECT_LESSON_SAYS("masked_blend", "`glutSolidSphere(" + trimmed(sphereRadius) + ", " + std::to_string(sphereSlices) + ", " +
                                           std::to_string(sphereStacks) + ")` cuts the sphere into " + std::to_string(sphereSlices) +
                                           " slices round its axis, which points at you, and " + std::to_string(sphereStacks) +
                                           " stacks from its near pole to its far one, and gives each corner the round sphere's normal "
                                           "there, pointing straight out from the centre");
    EXPECT_LESSON_SAYS("masked_blend", "h, halfway between the light's direction " + v3(g.l) + " and the eye's, which GL takes as (0, 0, 1), is " +
                                           v3(g.h));

    EXPECT_LESSON_SAYS("masked_blend", "the term is n.h to the power of the shininess, n.h^" + trimmed(g.shininess) +
                                           ", and nothing on a side turned away from the light");
    // Every corner of every triangle: a lattice corner, lit as the sum says.
    double worst = 0;
    for (const Triangle &t : s.sphere)
        for (const Corner &c : t) {
            const LatticeCorner lc = latticeCorner(c);
            EXPECT_LT(lc.off, 0.01) << "a corner off the lattice at (" << c.x << ", " << c.y << ")";
            for (int k = 0; k < 3; k++)
                worst = std::max(worst, std::fabs(g.channel(lc.n, k) - c.rgb[k]));
        }
    EXPECT_LT(worst * 255, 0.5) << "a corner's colour is not the lighting sum at its normal";

    const char *ordinal[] = {"pole", "first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"};
    START(app, "masked_blend");
    const Image shown = app.settled();
    struct Case {
        int x, y, channel;
        int said, round;   // the lesson's figure, and the round sphere's
    };
    std::vector<int> levels;
    for (const Case &k : {Case{265, 240, 0, 189, 192}, Case{240, 258, 2, 172, 246}}) {
        SCOPED_TRACE("pixel (" + std::to_string(k.x) + ", " + std::to_string(k.y) + ")");
        const Covering cov = covering(s.sphere, k.x, k.y);
        ASSERT_TRUE(cov.t) << "no sphere triangle over the pixel";
        double mixed = 0, mixedRgb[3] = {0, 0, 0};
        LatticeCorner lc[3];
        std::string normals, nls, nhs, values, weights, terms;
        for (int c = 0; c < 3; c++) {
            lc[c] = latticeCorner((*cov.t)[c]);
            for (int ch = 0; ch < 3; ch++)
                mixedRgb[ch] += cov.w[c] * g.channel(lc[c].n, ch);
        }
        // The corners in the order of their weights, the heaviest first.
        int order[3] = {0, 1, 2};
        std::sort(order, order + 3, [&](int a, int b) { return cov.w[a] > cov.w[b]; });
        for (int o : order) {
            const double v = g.channel(lc[o].n, k.channel);
            mixed += cov.w[o] * v;
            auto add = [](std::string &to, const std::string &what, bool last) { to += (to.empty() ? "" : last ? " and " : ", ") + what; };
            const bool last = o == order[2];
            add(normals, v3(lc[o].n), last);
            add(nls, fixed(g.ndotl(lc[o].n), 3), last);
            add(nhs, fixed(dot(lc[o].n, g.h), 3), last);
            add(values, trimmed(v, 3), last);
            add(weights, trimmed(cov.w[o], 3), last);
            terms += (terms.empty() ? "" : " + ") + trimmed(cov.w[o], 3) + " * " + trimmed(v, 3);
        }
        EXPECT_NEAR(cov.w[0] + cov.w[1] + cov.w[2], 1.0, 1e-9);
        EXPECT_LESSON_SAYS("masked_blend", "each weighed by its share: the area of the small triangle the pixel's centre makes with the other "
                                           "two corners, over the whole triangle's; the three weights add up to 1");
        const int level = (int)std::lround(255 * mixed);
        const Rgb pixel = s.picture.at(k.x, k.y);
        EXPECT_EQ(level, k.said) << "the mixed colour, rounded";
        levels.push_back(level);
        EXPECT_EQ(pixel[k.channel], k.said) << "the pixel drawn in this process";
        EXPECT_TRUE(demo::colourAt(shown, k.x, k.y, demo::rgb(mixedRgb[0], mixedRgb[1], mixedRgb[2]), demo::kExact))
            << "the program's pixel is the corners' colours mixed";
        double n[3];
        roundNormal(k.x, k.y, n);
        const int round = (int)std::lround(255 * g.channel(n, k.channel));
        EXPECT_EQ(round, k.round) << "the sum at the round sphere's point";
        EXPECT_NE(round, level) << "the round sphere's sum is the pixel's";

        int rings[3];
        for (int c = 0; c < 3; c++)
            rings[c] = lc[c].stack;
        std::sort(rings, rings + 3);
        ASSERT_TRUE(rings[0] >= 1 && rings[2] <= 8) << "a corner at a pole or past the equator";
        const std::string ringsSaid = rings[0] == rings[2] ? std::string("the ") + ordinal[rings[0]] + " ring"
                                                           : std::string("the ") + ordinal[rings[0]] + " and " + ordinal[rings[2]] + " rings";
        EXPECT_LESSON_SAYS("masked_blend", "pixel (" + std::to_string(k.x) + ", " + std::to_string(k.y) +
                                               ") lies in a triangle with corners on " + ringsSaid + " from the near pole");
        EXPECT_LESSON_SAYS("masked_blend", "Their normals are " + normals);
        EXPECT_LESSON_SAYS("masked_blend", "The pixel's centre weighs them " + weights);
        EXPECT_LESSON_SAYS("masked_blend", terms + " = " + fixed(mixed, 3) + ", which is " + fixed(255 * mixed, 2) + " of 255, stored as " +
                                               std::to_string(level));
        EXPECT_LESSON_SAYS("masked_blend", "The sum with the round sphere's own normal at the pixel gives " + std::to_string(round));
        if (k.channel == 0) {   // red, and green alike: the highlight adds next to nothing
            double most = 0;
            for (int c = 0; c < 3; c++)
                most = std::max(most, g.highlight(lc[c].n));
            EXPECT_LT(most, 0.0001);
            EXPECT_EQ(pixel.g, pixel.r);
            EXPECT_LESSON_SAYS("masked_blend", "with n.l = " + nls + ", red and green are " + trimmed(g.ambient[0], 2) + " + " +
                                                   trimmed(g.diffuse[0], 2) + " * n.l (the highlight, n.h^" + trimmed(g.shininess) +
                                                   ", is below 0.0001 at all three): " + values);
        } else {   // blue: the ambient term and the highlight; red and green held at 1
            for (int c = 0; c < 3; c++) {
                EXPECT_EQ(g.channel(lc[c].n, 0), 1.0);
                EXPECT_GT(g.ambient[0] + std::max(g.ndotl(lc[c].n), 0.0) * g.diffuse[0] + g.highlight(lc[c].n), 1.0);
            }
            EXPECT_EQ(pixel.r, 255);
            EXPECT_EQ(pixel.g, 255);
            EXPECT_EQ(g.diffuse[2], 0);
            EXPECT_LESSON_SAYS("masked_blend", "Red and green pass 1 at all three corners and are held at 1, so 255. Blue is " +
                                                   trimmed(g.ambient[2], 2) + " + n.h^" + trimmed(g.shininess) + " alone: with n.h = " +
                                                   nhs + " it is " + values);
        }
    }
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_LESSON_SAYS("masked_blend", "**Where the " + std::to_string(levels[0]) + " and the " + std::to_string(levels[1]) +
                                           " come from.**");
    demo::expectCleanEscape(app);
}

// The worked pixels come after the page has said what their terms are: each term is explained
// before its first use, and the worked paragraphs after all four terms and the light.
TEST(MaskedBlendSphere, EachTermIsExplainedBeforeItIsUsed)
{
    const std::string page = demo::lessonText("masked_blend");
    struct Case {
        const char *explained, *used;
    };
    const Case cases[] = {
        {"- The diffuse term", "That cosine is written n.l"},
        {"That cosine is written n.l", "n.l ="},
        {"- The specular term", "n.h"},
        {"- Emission is light", "emission"},
        {"The cube is blended with", "(0.3 + 0.2 * 0.2) * 0.6 * 255 = 52.02"},
        {"The light's position has a fourth number", "**Where the 203 comes from.**"},
        {"- The specular term", "**Where the 189 and the 172 come from.**"},
        {"The light's position has a fourth number", "**Where the 189 and the 172 come from.**"},
        {"made unit length, is", "h, halfway between the light's direction"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.explained) + " before " + c.used);
        const size_t explained = page.find(c.explained), used = page.find(c.used);
        ASSERT_NE(explained, std::string::npos);
        ASSERT_NE(used, std::string::npos);
        EXPECT_LT(explained, used);
    }
}

// The highlight magnified: the gallery's crop centred on the pixel worked out above, the start
// picture on the left and the end one on the right, each pixel a block, as the committed files
// have them; at start the highlight shows in it, from the sphere's plain yellow to its palest.
TEST(MaskedBlendSphere, TheHighlightIsShownMagnifiedAroundItsWorkedPixel)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const std::string gallery = demo::sourceDir() + "/docs/gallery/";
    const demo::Program &p = demo::program("masked_blend");
    ASSERT_EQ(p.edges.size(), 1u);
    const demo::Edge &e = p.edges[0];
    const int px = 240, py = 258, half = demo::kEdgeSize / 2;
    EXPECT_EQ(e.x + half, px) << "the crop is not centred on the worked pixel";
    EXPECT_EQ(e.y + half, py) << "the crop is not centred on the worked pixel";
    Image edge, left, right;
    ASSERT_TRUE(edge.load(gallery + demo::edgeFile(p)));
    ASSERT_TRUE(left.load(gallery + "masked_blend-" + e.smooth + ".png"));
    ASSERT_TRUE(right.load(gallery + "masked_blend-" + e.plain + ".png"));
    const int side = demo::kEdgeSize * demo::kEdgeScale;
    ASSERT_EQ(edge.height, side);
    EXPECT_TRUE(demo::samePicture(edge.crop(0, 0, side, side),
                                  left.crop(e.x, e.y, demo::kEdgeSize, demo::kEdgeSize).scaled(side, side), demo::kExact));
    EXPECT_TRUE(demo::samePicture(edge.crop(edge.width - side, 0, side, side),
                                  right.crop(e.x, e.y, demo::kEdgeSize, demo::kEdgeSize).scaled(side, side), demo::kExact));
    // The worked pixel's block, at the crop's centre, is the worked colour.
    EXPECT_TRUE(demo::colourAt(edge, half * demo::kEdgeScale + 1, half * demo::kEdgeScale + 1, Rgb{255, 255, 172}, demo::kExact));
    // The highlight is seen: blue climbs from near the ambient term's 10 to past the worked 172.
    int least = 255, most = 0;
    const Image start = left.crop(e.x, e.y, demo::kEdgeSize, demo::kEdgeSize);
    for (int y = 0; y < start.height; y++)
        for (int x = 0; x < start.width; x++)
            least = std::min(least, start.at(x, y).b), most = std::max(most, start.at(x, y).b);
    EXPECT_LT(least, 40) << "the crop holds no plain yellow";
    EXPECT_GT(most, 172) << "the crop holds no brighter highlight than the worked pixel";
    EXPECT_LESSON_SAYS("masked_blend", "The " + std::to_string(demo::kEdgeSize) + " x " + std::to_string(demo::kEdgeSize) +
                                           " pixels around pixel (" + std::to_string(px) + ", " + std::to_string(py) + "), magnified " +
                                           std::to_string(demo::kEdgeScale) + " times");
    EXPECT_LESSON_SAYS("masked_blend", "blue from " + std::to_string(least) + " to " + std::to_string(most));
    EXPECT_CAPTION_SAYS(e.caption, "the sphere's highlight around pixel (" + std::to_string(px) + ", " + std::to_string(py) + ")");
}
