// GLUT's shapes for the twins, in buffer objects (shapes.h).
#include "shapes.h"
#include "vertices.h"

#include <cmath>
#include <cstdlib>

// n samples of a circle (a half circle where half), sin and cos of each multiple of the step,
// the step a float; a negative n goes round the other way. The last sample closes the circle.
static void circleTable(int n, bool half, std::vector<GLfloat> &sine, std::vector<GLfloat> &cosine)
{
    int size = abs(n);
    GLfloat step = (half ? 1 : 2) * (GLfloat)M_PI / (GLfloat)(n == 0 ? 1 : n);
    sine.assign(size + 1, 0.0f);
    cosine.assign(size + 1, 0.0f);
    cosine[0] = 1.0f;
    for (int i = 1; i < size; i++) {
        sine[i] = (GLfloat)sin(step * i);
        cosine[i] = (GLfloat)cos(step * i);
    }
    if (half) {
        sine[size] = 0.0f;
        cosine[size] = -1.0f;
    } else {
        sine[size] = sine[0];
        cosine[size] = cosine[0];
    }
}

// The vertices (position, normal: six floats each) and indices, each in a buffer object, in a
// vertex array object of their own.
static Shape upload(GLenum mode, const std::vector<GLfloat> &vertices, const std::vector<GLushort> &indices)
{
    Shape s;
    s.mode = mode;
    s.indexed = !indices.empty();
    s.vao = vertexArray(vertices.data(), vertices.size() * sizeof(GLfloat), {3, 3});
    if (s.indexed)
        elementArray(s.vao, indices.data(), indices.size() * sizeof(GLushort));
    return s;
}

static void vertex(std::vector<GLfloat> &v, GLfloat x, GLfloat y, GLfloat z, GLfloat nx, GLfloat ny, GLfloat nz)
{
    v.insert(v.end(), {x, y, z, nx, ny, nz});
}

// The top pole, stacks - 1 rings of slices vertices from the top down, the bottom pole; one
// strip per stack, each pairing the ring below with the ring above (or a pole), round and back
// to its first pair.
Shape solidSphere(GLfloat radius, int slices, int stacks)
{
    std::vector<GLfloat> sinAround, cosAround, sinDown, cosDown, v;
    circleTable(-slices, false, sinAround, cosAround);
    circleTable(stacks, true, sinDown, cosDown);
    vertex(v, 0.0f, 0.0f, radius, 0.0f, 0.0f, 1.0f);
    for (int i = 1; i < stacks; i++)
        for (int j = 0; j < slices; j++) {
            GLfloat x = cosAround[j] * sinDown[i], y = sinAround[j] * sinDown[i], z = cosDown[i];
            vertex(v, x * radius, y * radius, z * radius, x, y, z);
        }
    vertex(v, 0.0f, 0.0f, -radius, 0.0f, 0.0f, -1.0f);
    GLushort bottom = (GLushort)(1 + (stacks - 1) * slices);
    std::vector<GLushort> idx;
    std::vector<GLsizei> firsts, counts;
    for (int i = 0; i < stacks; i++) {
        firsts.push_back((GLsizei)idx.size());
        for (int j = 0; j <= slices; j++) {
            GLushort above = (GLushort)(i == 0 ? 0 : 1 + (i - 1) * slices + j % slices);
            GLushort below = (GLushort)(i == stacks - 1 ? bottom : 1 + i * slices + j % slices);
            idx.insert(idx.end(), {below, above});
        }
        counts.push_back((GLsizei)(idx.size() - firsts.back()));
    }
    Shape s = upload(GL_TRIANGLE_STRIP, v, idx);
    s.firsts = firsts;
    s.counts = counts;
    return s;
}

// rings around the centre, sides vertices round each ring's tube; one strip per side, along
// the rings, pairing that side with the next, and back to the first ring.
Shape solidTorus(GLfloat innerRadius, GLfloat outerRadius, int sides, int rings)
{
    std::vector<GLfloat> sinSide, cosSide, sinRing, cosRing, v;
    circleTable(-sides, false, sinSide, cosSide);
    circleTable(rings, false, sinRing, cosRing);
    for (int r = 0; r < rings; r++)
        for (int s = 0; s < sides; s++) {
            GLfloat across = outerRadius + innerRadius * cosSide[s];
            vertex(v, cosRing[r] * across, sinRing[r] * across, innerRadius * sinSide[s],
                   cosRing[r] * cosSide[s], sinRing[r] * cosSide[s], sinSide[s]);
        }
    std::vector<GLushort> idx;
    std::vector<GLsizei> firsts, counts;
    for (int s = 0; s < sides; s++) {
        firsts.push_back((GLsizei)idx.size());
        for (int r = 0; r <= rings; r++) {
            int base = (r % rings) * sides;
            idx.push_back((GLushort)(base + s));
            idx.push_back((GLushort)(base + (s + 1) % sides));
        }
        counts.push_back((GLsizei)(idx.size() - firsts.back()));
    }
    Shape shape = upload(GL_TRIANGLE_STRIP, v, idx);
    shape.firsts = firsts;
    shape.counts = counts;
    return shape;
}

// The cube's six faces in GLUT's order, each with its normal and its corners (as signs).
static const GLfloat cubeNormals[6][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
static const GLfloat cubeCorners[6][4][3] = {
    {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},
    {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}},
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
};

static std::vector<GLfloat> cubeVertices(GLfloat size)
{
    GLfloat h = size / 2.0f;
    std::vector<GLfloat> v;
    for (int f = 0; f < 6; f++)
        for (int k = 0; k < 4; k++)
            vertex(v, cubeCorners[f][k][0] * h, cubeCorners[f][k][1] * h, cubeCorners[f][k][2] * h,
                   cubeNormals[f][0], cubeNormals[f][1], cubeNormals[f][2]);
    return v;
}

// Each face two triangles: corners 0, 1, 2 and 0, 2, 3.
Shape solidCube(GLfloat size)
{
    std::vector<GLushort> idx;
    for (GLushort f = 0; f < 6; f++)
        for (GLushort k : {0, 1, 2, 0, 2, 3})
            idx.push_back((GLushort)(4 * f + k));
    Shape s = upload(GL_TRIANGLES, cubeVertices(size), idx);
    s.firsts = {0};
    s.counts = {36};
    return s;
}

// Each face a line loop round its four corners.
Shape wireCube(GLfloat size)
{
    Shape s = upload(GL_LINE_LOOP, cubeVertices(size), {});
    for (int f = 0; f < 6; f++) {
        s.firsts.push_back(4 * f);
        s.counts.push_back(4);
    }
    return s;
}

// Eight triangles, each in the direction of its normal's signs, x first.
Shape solidOctahedron(void)
{
    const GLfloat n = 0.577350269189626f;   // 1 / sqrt(3)
    std::vector<GLfloat> v;
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            for (int sz : {1, -1}) {
                GLfloat nx = sx * n, ny = sy * n, nz = sz * n;
                // Counter-clockwise seen from outside: x, then y and z in the order that keeps it so.
                bool yFirst = (sx * sy * sz) > 0;
                vertex(v, (GLfloat)sx, 0, 0, nx, ny, nz);
                if (yFirst) {
                    vertex(v, 0, (GLfloat)sy, 0, nx, ny, nz);
                    vertex(v, 0, 0, (GLfloat)sz, nx, ny, nz);
                } else {
                    vertex(v, 0, 0, (GLfloat)sz, nx, ny, nz);
                    vertex(v, 0, (GLfloat)sy, 0, nx, ny, nz);
                }
            }
    Shape s = upload(GL_TRIANGLES, v, {});
    s.firsts = {0};
    s.counts = {24};
    return s;
}

void drawShape(const Shape &shape)
{
    glBindVertexArray(shape.vao);
    for (size_t i = 0; i < shape.counts.size(); i++) {
        if (shape.indexed)
            glDrawElements(shape.mode, shape.counts[i], GL_UNSIGNED_SHORT,
                           (void *)(shape.firsts[i] * sizeof(GLushort)));
        else
            glDrawArrays(shape.mode, shape.firsts[i], shape.counts[i]);
    }
    glBindVertexArray(0);
}
