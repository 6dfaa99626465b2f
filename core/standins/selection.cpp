// Selection mode of the twins, on the CPU (selection.h).
#include "selection.h"

#include <array>

static void selectWord(Selection &s, GLuint word)
{
    if (s.used < s.size)
        s.buffer[s.used] = word;
    else
        s.overflow = true;
    s.used++;
}

// A window depth from 0 to 1 as a hit record's word.
static GLuint depthWord(GLfloat z)
{
    const GLfloat scale = 4294967295.0f;   // 2^32 - 1, as a float (so 2^32)
    GLfloat w = scale * z;
    return w >= scale ? 0xffffffffu : (GLuint)w;
}

// The pending hit, if any, as a record of the name stack as it is now.
static void writeHit(Selection &s)
{
    if (!s.hit)
        return;
    selectWord(s, (GLuint)s.names.size());
    selectWord(s, depthWord(s.minZ));
    selectWord(s, depthWord(s.maxZ));
    for (GLuint n : s.names)
        selectWord(s, n);
    s.hits++;
    s.hit = false;
    s.minZ = 1.0f;
    s.maxZ = 0.0f;
}

void selectBegin(Selection &s, GLuint *buffer, size_t size)
{
    s = Selection();
    s.buffer = buffer;
    s.size = size;
}

void selectInitNames(Selection &s)
{
    writeHit(s);
    s.names.clear();
}

void selectPushName(Selection &s, GLuint name)
{
    writeHit(s);
    s.names.push_back(name);
}

void selectPopName(Selection &s)
{
    writeHit(s);
    if (!s.names.empty())
        s.names.pop_back();
}

void selectLoadName(Selection &s, GLuint name)
{
    writeHit(s);
    if (!s.names.empty())
        s.names.back() = name;
}

// Clips the polygon, in clip coordinates, to the six planes -w <= x, y, z <= w in turn (a
// point on a plane is inside); the window depth of each corner left counts towards the hit.
void selectPolygon(Selection &s, const Matrix &pm, const GLfloat (*corners)[3], int n)
{
    std::vector<std::array<GLfloat, 4>> poly;
    for (int i = 0; i < n; i++) {
        GLfloat in[4] = {corners[i][0], corners[i][1], corners[i][2], 1.0f}, out[4];
        transformPoint(pm, in, out);
        poly.push_back({out[0], out[1], out[2], out[3]});
    }
    for (int plane = 0; plane < 6 && !poly.empty(); plane++) {
        int axis = plane / 2;
        GLfloat sign = plane % 2 ? -1.0f : 1.0f;
        auto distance = [&](const std::array<GLfloat, 4> &p) { return p[3] + sign * p[axis]; };
        std::vector<std::array<GLfloat, 4>> kept;
        for (size_t i = 0; i < poly.size(); i++) {
            const auto &a = poly[i], &b = poly[(i + 1) % poly.size()];
            GLfloat da = distance(a), db = distance(b);
            if (da >= 0.0f)
                kept.push_back(a);
            if ((da >= 0.0f) != (db >= 0.0f)) {
                GLfloat t = da / (da - db);
                std::array<GLfloat, 4> c;
                for (int k = 0; k < 4; k++)
                    c[k] = a[k] + t * (b[k] - a[k]);
                kept.push_back(c);
            }
        }
        poly = kept;
    }
    for (const auto &p : poly) {
        GLfloat z = p[2] / p[3] * 0.5f + 0.5f;   // the depth range 0 to 1
        s.hit = true;
        s.minZ = z < s.minZ ? z : s.minZ;
        s.maxZ = z > s.maxZ ? z : s.maxZ;
    }
}

GLint selectEnd(Selection &s)
{
    writeHit(s);
    return s.overflow ? -1 : s.hits;
}
