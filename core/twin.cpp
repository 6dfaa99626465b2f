// The shared part of the core-profile twins (twin.h): context, shaders, matrix stacks, the
// fixed lighting equation and GLUT's shapes.
#include "twin.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

void twinInit(int *argc, char **argv, unsigned int displayMode)
{
    glutInit(argc, argv);
#ifndef __EMSCRIPTEN__
    glutInitContextVersion(3, 3);
    glutInitContextProfile(GLUT_CORE_PROFILE);
#endif
    glutInitDisplayMode(displayMode);
}

// ---- Shaders ----

// The sums read from float textures need high precision samplers too (lowp by default).
static const char *esLines = "#version 300 es\nprecision highp float;\nprecision highp sampler2D;\n";
#ifndef __EMSCRIPTEN__
static const char *desktopLines = "#version 330 core\n";
#endif

// OpenGL ES takes its own; desktop GL takes 3.3's, or with DEMO_GLSL=es the ES ones too (a GL
// with ARB_ES3_compatibility compiles them), to try the shaders as ES compiles them.
static const char *versionLines(void)
{
#ifdef __EMSCRIPTEN__
    return esLines;
#else
    const char *glsl = getenv("DEMO_GLSL");
    return glsl && strcmp(glsl, "es") == 0 ? esLines : desktopLines;
#endif
}

bool twinShadersES(void) { return versionLines() == esLines; }

static GLuint compile(GLenum kind, const char *defines, const char *source)
{
    GLuint shader = glCreateShader(kind);
    const char *parts[] = {versionLines(), defines, source};
    glShaderSource(shader, 3, parts, NULL);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetShaderInfoLog(shader, sizeof log, NULL, log);
        fprintf(stderr, "the %s shader does not compile:\n%s\n",
                kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        exit(1);
    }
    return shader;
}

GLuint twinProgram(const char *vertexShader, const char *fragmentShader, const char *defines)
{
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, defines, vertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, defines, fragmentShader);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(program, sizeof log, NULL, log);
        fprintf(stderr, "the shaders do not link:\n%s\n", log);
        exit(1);
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

void smoothLineWidths(GLfloat *granularity, GLfloat range[2])
{
#if defined(GL_SMOOTH_LINE_WIDTH_RANGE) && !defined(__EMSCRIPTEN__)   // GLUT's GL 1.x header defines it there
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_GRANULARITY, granularity);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, range);
#else
    *granularity = 0.0f;
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
#endif
}

// ---- Matrices ----

// Element (row, col) of a matrix kept column by column.
#define AT(a, row, col) (a).m[(col) * 4 + (row)]

Matrix identityMatrix(void)
{
    Matrix a = {{0.0f}};
    AT(a, 0, 0) = AT(a, 1, 1) = AT(a, 2, 2) = AT(a, 3, 3) = 1.0f;
    return a;
}

Matrix multiply(const Matrix &a, const Matrix &b)
{
    Matrix p;
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++)
            AT(p, row, col) = AT(a, row, 0) * AT(b, 0, col) + AT(a, row, 1) * AT(b, 1, col) +
                              AT(a, row, 2) * AT(b, 2, col) + AT(a, row, 3) * AT(b, 3, col);
    return p;
}

void transformPoint(const Matrix &a, const GLfloat in[4], GLfloat out[4])
{
    for (int row = 0; row < 4; row++)
        out[row] = AT(a, row, 0) * in[0] + AT(a, row, 1) * in[1] + AT(a, row, 2) * in[2] +
                   AT(a, row, 3) * in[3];
}

void normalMatrix(const Matrix &a, GLfloat out[9])
{
    // The inverse by cofactors; its transpose's columns are the inverse's rows.
    GLfloat c[3][3];
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++) {
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
            c[r][k] = AT(a, r1, k1) * AT(a, r2, k2) - AT(a, r1, k2) * AT(a, r2, k1);
        }
    GLfloat det = AT(a, 0, 0) * c[0][0] + AT(a, 0, 1) * c[0][1] + AT(a, 0, 2) * c[0][2];
    GLfloat inv = 1.0f / det;
    // inverse(k, r) = c[r][k] / det; the transpose's element (r, k) is that, and column k of
    // the transpose is out[k * 3 + r].
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            out[k * 3 + r] = c[r][k] * inv;
}

void MatrixStack::multiply(const Matrix &b) { stack.back() = ::multiply(stack.back(), b); }

void MatrixStack::translate(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix t = identityMatrix();
    AT(t, 0, 3) = x;
    AT(t, 1, 3) = y;
    AT(t, 2, 3) = z;
    multiply(t);
}

// A rotation about one of the axes is built from the sine and cosine alone; any other axis is
// normalised first and takes the general form.
void MatrixStack::rotate(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    GLfloat s = (GLfloat)sin(angle * M_PI / 180.0);
    GLfloat c = (GLfloat)cos(angle * M_PI / 180.0);
    Matrix r = identityMatrix();
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        if (z < 0.0f)
            s = -s;
        AT(r, 0, 0) = c;
        AT(r, 1, 1) = c;
        AT(r, 0, 1) = -s;
        AT(r, 1, 0) = s;
    } else if (x == 0.0f && z == 0.0f && y != 0.0f) {
        if (y < 0.0f)
            s = -s;
        AT(r, 0, 0) = c;
        AT(r, 2, 2) = c;
        AT(r, 0, 2) = s;
        AT(r, 2, 0) = -s;
    } else if (y == 0.0f && z == 0.0f && x != 0.0f) {
        if (x < 0.0f)
            s = -s;
        AT(r, 1, 1) = c;
        AT(r, 2, 2) = c;
        AT(r, 1, 2) = -s;
        AT(r, 2, 1) = s;
    } else {
        GLfloat length = sqrtf(x * x + y * y + z * z);
        if (length <= 1.0e-4f)
            return;   // no axis: nothing turns
        x /= length;
        y /= length;
        z /= length;
        GLfloat one_c = 1.0f - c;
        AT(r, 0, 0) = (one_c * (x * x)) + c;
        AT(r, 0, 1) = (one_c * (x * y)) - z * s;
        AT(r, 0, 2) = (one_c * (z * x)) + y * s;
        AT(r, 1, 0) = (one_c * (x * y)) + z * s;
        AT(r, 1, 1) = (one_c * (y * y)) + c;
        AT(r, 1, 2) = (one_c * (y * z)) - x * s;
        AT(r, 2, 0) = (one_c * (z * x)) - y * s;
        AT(r, 2, 1) = (one_c * (y * z)) + x * s;
        AT(r, 2, 2) = (one_c * (z * z)) + c;
    }
    multiply(r);
}

void MatrixStack::scale(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix t = identityMatrix();
    AT(t, 0, 0) = x;
    AT(t, 1, 1) = y;
    AT(t, 2, 2) = z;
    multiply(t);
}

// The region's centre moved to the origin and the region scaled to the whole view; each
// factor computed in double precision and handed over as a float.
void MatrixStack::pickMatrix(double x, double y, double deltaX, double deltaY, const GLint viewport[4])
{
    if (deltaX <= 0 || deltaY <= 0)
        return;
    translate((GLfloat)((viewport[2] - 2 * (x - viewport[0])) / deltaX),
              (GLfloat)((viewport[3] - 2 * (y - viewport[1])) / deltaY), 0.0f);
    scale((GLfloat)(viewport[2] / deltaX), (GLfloat)(viewport[3] / deltaY), 1.0f);
}

// The bounds as single-precision numbers, as GL takes them.
void MatrixStack::ortho(double left, double right, double bottom, double top, double zNear,
                        double zFar)
{
    GLfloat l = (GLfloat)left, r = (GLfloat)right, b = (GLfloat)bottom, t = (GLfloat)top;
    GLfloat n = (GLfloat)zNear, f = (GLfloat)zFar;
    Matrix o = identityMatrix();
    AT(o, 0, 0) = 2.0f / (r - l);
    AT(o, 0, 3) = -(r + l) / (r - l);
    AT(o, 1, 1) = 2.0f / (t - b);
    AT(o, 1, 3) = -(t + b) / (t - b);
    AT(o, 2, 2) = -2.0f / (f - n);
    AT(o, 2, 3) = -(f + n) / (f - n);
    multiply(o);
}

void MatrixStack::frustum(double left, double right, double bottom, double top, double zNear,
                          double zFar)
{
    GLfloat l = (GLfloat)left, r = (GLfloat)right, b = (GLfloat)bottom, t = (GLfloat)top;
    GLfloat n = (GLfloat)zNear, f = (GLfloat)zFar;
    Matrix p = {{0.0f}};
    AT(p, 0, 0) = (2.0f * n) / (r - l);
    AT(p, 0, 2) = (r + l) / (r - l);
    AT(p, 1, 1) = (2.0f * n) / (t - b);
    AT(p, 1, 2) = (t + b) / (t - b);
    AT(p, 2, 2) = -(f + n) / (f - n);
    AT(p, 2, 3) = -(2.0f * f * n) / (f - n);
    AT(p, 3, 2) = -1.0f;
    multiply(p);
}

// GLU builds this matrix in double precision and hands it over as doubles, which GL then
// keeps as floats.
void MatrixStack::perspective(double fovy, double aspect, double zNear, double zFar)
{
    double radians = fovy / 2 * M_PI / 180;
    double deltaZ = zFar - zNear;
    double sine = sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0)
        return;   // no view: GLU leaves the matrix as it is
    double cotangent = cos(radians) / sine;
    Matrix p = {{0.0f}};
    AT(p, 0, 0) = (GLfloat)(cotangent / aspect);
    AT(p, 1, 1) = (GLfloat)cotangent;
    AT(p, 2, 2) = (GLfloat)(-(zFar + zNear) / deltaZ);
    AT(p, 3, 2) = -1.0f;
    AT(p, 2, 3) = (GLfloat)(-2 * zNear * zFar / deltaZ);
    multiply(p);
}

// GLU builds the rotation in single precision, then moves the eye to the origin.
void MatrixStack::lookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY,
                         double centreZ, double upX, double upY, double upZ)
{
    GLfloat f[3] = {(GLfloat)(centreX - eyeX), (GLfloat)(centreY - eyeY), (GLfloat)(centreZ - eyeZ)};
    GLfloat up[3] = {(GLfloat)upX, (GLfloat)upY, (GLfloat)upZ};
    auto normalise = [](GLfloat v[3]) {
        GLfloat r = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (r != 0.0f) {
            v[0] /= r;
            v[1] /= r;
            v[2] /= r;
        }
    };
    auto cross = [](const GLfloat a[3], const GLfloat b[3], GLfloat out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(f);
    GLfloat side[3], u[3];
    cross(f, up, side);
    normalise(side);
    cross(side, f, u);
    Matrix m = identityMatrix();
    for (int k = 0; k < 3; k++) {
        AT(m, 0, k) = side[k];
        AT(m, 1, k) = u[k];
        AT(m, 2, k) = -f[k];
    }
    multiply(m);
    translate((GLfloat)-eyeX, (GLfloat)-eyeY, (GLfloat)-eyeZ);
}

// bound * num / den in double precision, multiplication first; a zero bound stays exactly 0.
static double scaled(double bound, int num, int den)
{
    if (bound == 0.0)
        return 0.0;
    return (bound * (double)num) / (double)den;
}

static void fitBounds(MatrixStack &projection, int w, int h, double *left, double *right,
                      double *bottom, double *top)
{
    glViewport(0, 0, w, h);
    projection.loadIdentity();
    if (w <= h) {
        *bottom = scaled(*bottom, h, w);
        *top = scaled(*top, h, w);
    } else {
        *left = scaled(*left, w, h);
        *right = scaled(*right, w, h);
    }
}

void aspectFitOrtho2D(MatrixStack &projection, int w, int h, double left, double right,
                      double bottom, double top)
{
    fitBounds(projection, w, h, &left, &right, &bottom, &top);
    projection.ortho(left, right, bottom, top, -1.0, 1.0);
}

void aspectFitOrtho(MatrixStack &projection, int w, int h, double left, double right,
                    double bottom, double top, double zNear, double zFar)
{
    fitBounds(projection, w, h, &left, &right, &bottom, &top);
    projection.ortho(left, right, bottom, top, zNear, zFar);
}

// ---- Selection ----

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

// ---- The fixed lighting equation ----

void eyePosition(Lighting &lighting, const Matrix &modelview, const GLfloat position[4])
{
    transformPoint(modelview, position, lighting.position);
}

// Per vertex: the emission and the ambient light of the scene, then the light's ambient,
// diffuse (n.L) and specular ((n.H)^shininess, where n.L > 0) terms, each reflectance times the
// light's colour, with H the half vector between the light and a viewer infinitely far along
// +z. Normals are taken into eye coordinates but not normalised, as without GL_NORMALIZE.
// SHADE is flat or smooth.
static const char *litVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 projectionModelview;
uniform mat4 modelview;
uniform mat3 normalTransform;
uniform vec4 lightPosition;   // in eye coordinates
uniform vec3 lightDirection;  // a light infinitely far: its direction and half vector, unit
uniform vec3 halfVector;
uniform vec3 sceneColour;     // emission + the model's ambient times the ambient reflectance
uniform vec3 ambientProduct, diffuseProduct, specularProduct;
uniform vec3 lightDiffuse;
uniform float shininess;
uniform bool colourMaterial;
uniform vec4 colour;          // the current colour, for colour material
uniform float alpha;          // the diffuse reflectance's alpha
SHADE out vec4 litColour;

void main()
{
    vec4 eye = modelview * vec4(position, 1.0);
    vec3 n = normalTransform * normal;
    vec3 L = lightDirection, H = halfVector;
    if (lightPosition.w != 0.0) {
        L = normalize(lightPosition.xyz / lightPosition.w - eye.xyz / eye.w);
        H = normalize(L + vec3(0.0, 0.0, 1.0));
    }
    float nL = max(dot(n, L), 0.0);
    float nH = max(dot(n, H), 0.0);
    float specular = 0.0;
    if (nL > 0.0)
        specular = shininess == 0.0 ? 1.0 : (nH > 0.0 ? pow(nH, shininess) : 0.0);
    vec3 diffuse = colourMaterial ? lightDiffuse * colour.rgb : diffuseProduct;
    vec3 c = sceneColour + ambientProduct + nL * diffuse + specular * specularProduct;
    litColour = vec4(clamp(c, 0.0, 1.0), colourMaterial ? colour.a : alpha);
    gl_Position = projectionModelview * vec4(position, 1.0);
}
)";

static const char *litFragment = R"(
SHADE in vec4 litColour;
out vec4 fragColour;

void main()
{
    fragColour = litColour;
}
)";

GLuint litProgram(bool flat)
{
    GLuint program = twinProgram(litVertex, litFragment, flat ? "#define SHADE flat\n" : "#define SHADE smooth\n");
    glUseProgram(program);
    return program;
}

static void normalised(const GLfloat in[3], GLfloat out[3])
{
    GLfloat length = in[0] * in[0] + in[1] * in[1] + in[2] * in[2];
    GLfloat k = length > 0.0f ? 1.0f / sqrtf(length) : 0.0f;
    for (int i = 0; i < 3; i++)
        out[i] = in[i] * k;
}

void setLighting(GLuint program, const Lighting &l, const Matrix &projection, const Matrix &modelview)
{
    auto at = [program](const char *name) { return glGetUniformLocation(program, name); };
    Matrix pm = multiply(projection, modelview);
    GLfloat normals[9];
    normalMatrix(modelview, normals);
    glUniformMatrix4fv(at("projectionModelview"), 1, GL_FALSE, pm.m);
    glUniformMatrix4fv(at("modelview"), 1, GL_FALSE, modelview.m);
    glUniformMatrix3fv(at("normalTransform"), 1, GL_FALSE, normals);
    glUniform4fv(at("lightPosition"), 1, l.position);
    GLfloat direction[3], half[3];
    normalised(l.position, direction);
    GLfloat sum[3] = {direction[0], direction[1], direction[2] + 1.0f};
    normalised(sum, half);
    glUniform3fv(at("lightDirection"), 1, direction);
    glUniform3fv(at("halfVector"), 1, half);
    GLfloat scene[3], ambient[3], diffuse[3], specular[3];
    for (int i = 0; i < 3; i++) {
        scene[i] = l.emission[i] + l.modelAmbient[i] * l.ambient[i];
        ambient[i] = l.lightAmbient[i] * l.ambient[i];
        diffuse[i] = l.lightDiffuse[i] * l.diffuse[i];
        specular[i] = l.lightSpecular[i] * l.specular[i];
    }
    glUniform3fv(at("sceneColour"), 1, scene);
    glUniform3fv(at("ambientProduct"), 1, ambient);
    glUniform3fv(at("diffuseProduct"), 1, diffuse);
    glUniform3fv(at("specularProduct"), 1, specular);
    glUniform3fv(at("lightDiffuse"), 1, l.lightDiffuse);
    glUniform1f(at("shininess"), l.shininess);
    glUniform1i(at("colourMaterial"), l.colourMaterial);
    glUniform4fv(at("colour"), 1, l.colour);
    glUniform1f(at("alpha"), l.diffuse[3]);
}

// ---- GLUT's shapes ----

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

// The vertices (position, normal: six floats each) and indices into a vertex array and a
// buffer object each, in a vertex array object of its own.
static Shape upload(GLenum mode, const std::vector<GLfloat> &vertices, const std::vector<GLushort> &indices)
{
    Shape s;
    s.mode = mode;
    s.indexed = !indices.empty();
    glGenVertexArrays(1, &s.vao);
    glBindVertexArray(s.vao);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(GLfloat), vertices.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(GLfloat), (void *)0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(GLfloat), (void *)(3 * sizeof(GLfloat)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    if (s.indexed) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(GLushort), indices.data(), GL_STATIC_DRAW);
    }
    glBindVertexArray(0);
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
