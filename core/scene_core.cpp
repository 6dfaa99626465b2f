// The lit still life: four flat-shaded solids in their own colours, tilted by 30 degrees,
// lit by one positional light fixed at (0, 0, 10) in eye coordinates. GLUT's solids are in
// buffer objects, made once by init.
#include "scene_core.h"
#include "standins/lighting.h"
#include "standins/shapes.h"

const float j8[JITTER_PASSES][2] = {
    {-0.334818f, 0.435331f}, {0.286438f, -0.393495f}, {0.459462f, 0.14154f},
    {-0.414498f, -0.192829f}, {-0.18379f, 0.082102f}, {-0.079263f, -0.317383f},
    {0.102254f, 0.299133f},  {0.164216f, -0.054399f},
};

MatrixStack projection, modelview;

static GLuint program;
static Shape torus, cube, sphere, octahedron;
static Lighting lighting;

void init(void)
{
    GLfloat mat_ambient[] = {1.0, 1.0, 1.0, 1.0};
    GLfloat mat_specular[] = {1.0, 1.0, 1.0, 1.0};
    GLfloat light_position[] = {0.0, 0.0, 10.0, 1.0};

    for (int i = 0; i < 4; i++) {
        lighting.ambient[i] = mat_ambient[i];
        lighting.specular[i] = mat_specular[i];
    }
    lighting.shininess = 50.0;
    eyePosition(lighting, modelview.top(), light_position); // modelview is still the identity
    glEnable(GL_DEPTH_TEST);
    program = litProgram(true);   // flat shading
    glClearColor(0.0, 0.0, 0.0, 0.0);
    torus = solidTorus(0.275, 0.85, 16, 16);
    cube = solidCube(1.5);
    sphere = solidSphere(1.0, 16, 16);
    octahedron = solidOctahedron();
}

// One of the solids in its material, through the current matrices.
static void drawLit(const Shape &shape, const GLfloat diffuse[4])
{
    for (int i = 0; i < 4; i++)
        lighting.diffuse[i] = diffuse[i];
    glUseProgram(program);
    setLighting(program, lighting, projection.top(), modelview.top());
    drawShape(shape);
}

void displayObjects(float depthOffset)
{
    GLfloat torus_diffuse[] = {0.7, 0.7, 0.0, 1.0};
    GLfloat cube_diffuse[] = {0.0, 0.7, 0.7, 1.0};
    GLfloat sphere_diffuse[] = {0.7, 0.0, 0.7, 1.0};
    GLfloat octa_diffuse[] = {0.7, 0.4, 0.4, 1.0};

    modelview.push();
    if (depthOffset != 0.0f)
        modelview.translate(0.0, 0.0, depthOffset);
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
