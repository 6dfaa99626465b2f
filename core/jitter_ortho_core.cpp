// jitter_ortho_core: jitter_ortho with OpenGL 3.3 core, which has no accumulation buffer. Each
// redraw renders the lit still life eight times, the scene translated by a sub-pixel offset
// each time; each pass is copied from the window into a texture and added, at an eighth, into
// a floating-point framebuffer object by a draw with additive blending. The return is one more
// draw: the sum, from the framebuffer object's texture, over the whole window.
// Keys: Esc quits.  No mouse buttons.
#include "twin.h"

#include <cstdlib>

// The number of jittered passes in one redraw; each adds 1 / JITTER_PASSES of itself.
#define JITTER_PASSES 8

// Eight sub-pixel offsets (x, y), in pixels, one per accumulation pass, used in this order.
static const float j8[JITTER_PASSES][2] = {
    {-0.334818f, 0.435331f}, {0.286438f, -0.393495f}, {0.459462f, 0.14154f},
    {-0.414498f, -0.192829f}, {-0.18379f, 0.082102f}, {-0.079263f, -0.317383f},
    {0.102254f, 0.299133f},  {0.164216f, -0.054399f},
};

// A picture drawn over the whole viewport from a texture, times a weight: a strip of two
// triangles made from the vertex number alone (the vertex array object holds no arrays).
static const char *windowVertex = R"(
void main()
{
    vec2 corner = vec2(float(gl_VertexID % 2), float(gl_VertexID / 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

static const char *windowFragment = R"(
uniform sampler2D picture;
uniform float weight;
out vec4 fragColour;

void main()
{
    fragColour = weight * texelFetch(picture, ivec2(gl_FragCoord.xy), 0);
}
)";

static GLuint litShader, windowShader, windowVao;
static Shape torus, cube, sphere, octahedron;
static Lighting lighting;
static MatrixStack projection, modelview;

// The accumulation: the sum in a floating-point texture behind a framebuffer object, and the
// texture each pass is copied into, both the viewport's size.
static GLuint sumTexture, passTexture, sumFramebuffer;
static GLint area[4];

void init(void)
{
    GLfloat mat_ambient[] = {1.0, 1.0, 1.0, 1.0};
    GLfloat mat_specular[] = {1.0, 1.0, 1.0, 1.0};
    GLfloat light_position[] = {0.0, 0.0, 10.0, 1.0};

    litShader = litProgram(true);   // flat shading
    windowShader = twinProgram(windowVertex, windowFragment);
    glGenVertexArrays(1, &windowVao);
    torus = solidTorus(0.275, 0.85, 16, 16);
    cube = solidCube(1.5);
    sphere = solidSphere(1.0, 16, 16);
    octahedron = solidOctahedron();
    for (int i = 0; i < 4; i++) {
        lighting.ambient[i] = mat_ambient[i];
        lighting.specular[i] = mat_specular[i];
    }
    lighting.shininess = 50.0;
    eyePosition(lighting, modelview.top(), light_position); // modelview is still the identity
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glGenTextures(1, &sumTexture);
    glGenTextures(1, &passTexture);
    glGenFramebuffers(1, &sumFramebuffer);
}

// The two textures made afresh at the viewport's size, the sum's behind the framebuffer object.
static void accumResize(void)
{
    glGetIntegerv(GL_VIEWPORT, area);
    GLsizei w = area[2] > 0 ? area[2] : 1, h = area[3] > 0 ? area[3] : 1;
    glBindTexture(GL_TEXTURE_2D, sumTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, NULL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, passTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, NULL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, sumFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sumTexture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// glClear(GL_ACCUM_BUFFER_BIT) with a clear value of 0.
static void accumClear(void)
{
    glBindFramebuffer(GL_FRAMEBUFFER, sumFramebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the texture over the viewport, times the weight, with nothing between it and the
// framebuffer but the blending asked for.
static void drawTexture(GLuint texture, GLfloat weight)
{
    glDisable(GL_DEPTH_TEST);
    glUseProgram(windowShader);
    glUniform1f(glGetUniformLocation(windowShader, "weight"), weight);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(windowVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
}

// glAccum(GL_ACCUM, value): the window's picture copied and added to the sum times value.
static void accumAdd(GLfloat value)
{
    glBindTexture(GL_TEXTURE_2D, passTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, area[0], area[1], area[2], area[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, sumFramebuffer);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    drawTexture(passTexture, value);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// glAccum(GL_RETURN, value): the sum times value drawn over the window.
static void accumReturn(GLfloat value)
{
    drawTexture(sumTexture, value);
}

// One of the solids in its material.
static void drawLit(const Shape &shape, const GLfloat diffuse[4])
{
    for (int i = 0; i < 4; i++)
        lighting.diffuse[i] = diffuse[i];
    glUseProgram(litShader);
    setLighting(litShader, lighting, projection.top(), modelview.top());
    drawShape(shape);
}

// The torus, cube, sphere and octahedron; leaves the modelview matrix as it found it.
static void displayObjects(void)
{
    GLfloat torus_diffuse[] = {0.7, 0.7, 0.0, 1.0};
    GLfloat cube_diffuse[] = {0.0, 0.7, 0.7, 1.0};
    GLfloat sphere_diffuse[] = {0.7, 0.0, 0.7, 1.0};
    GLfloat octa_diffuse[] = {0.7, 0.4, 0.4, 1.0};

    modelview.push();
    modelview.rotate(30.0, 1.0, 0.0, 0.0);

    modelview.push();
    modelview.translate(-0.80, 0.35, 0.0);
    modelview.rotate(100.0, 1.0, 0.0, 0.0);
    drawLit(torus, torus_diffuse);
    modelview.pop();

    modelview.push();
    modelview.translate(-0.75, -0.50, 0.0);
    modelview.rotate(45.0, 0.0, 0.0, 1.0);
    modelview.rotate(45.0, 1.0, 0.0, 0.0);
    drawLit(cube, cube_diffuse);
    modelview.pop();

    modelview.push();
    modelview.translate(0.75, 0.60, 0.0);
    modelview.rotate(30.0, 1.0, 0.0, 0.0);
    drawLit(sphere, sphere_diffuse);
    modelview.pop();

    modelview.push();
    modelview.translate(0.70, -0.90, 0.25);
    drawLit(octahedron, octa_diffuse);
    modelview.pop();

    modelview.pop();
}

void display(void)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    accumClear();
    for (int jitter = 0; jitter < JITTER_PASSES; jitter++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        modelview.push();
        // 4.5 scene units span the shorter side of the window, so along that side this moves
        // the scene by the table's fraction of a pixel (along the longer side, by less).
        modelview.translate((GLfloat)(4.5 * (double)j8[jitter][0] / (double)viewport[2]),
                            (GLfloat)(4.5 * (double)j8[jitter][1] / (double)viewport[3]), 0.0);
        displayObjects();
        modelview.pop();
        accumAdd(1.0f / JITTER_PASSES);
    }
    accumReturn(1.0);
    glFlush();
}

void reshape(int w, int h)
{
    aspectFitOrtho(projection, w, h, -2.25, 2.25, -2.25, 2.25, -10.0, 10.0);
    modelview.loadIdentity();
    accumResize();
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27)
        exit(0);
}

int main(int argc, char **argv)
{
    twinInit(&argc, argv, GLUT_SINGLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(250, 250);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    init();
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}
