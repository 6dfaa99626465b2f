// material_mouse_core: material_mouse with OpenGL 3.3 core. The lit sphere is GLUT's triangles
// in a buffer object; the fixed lighting equation runs in the vertex shader (lighting.h), and
// colour material is the shader taking the current colour, a uniform here, for the diffuse
// reflectance. Each mouse button steps one component of the stored diffuse colour by 0.1,
// wrapping past 1.0, and makes the whole colour the current one.
// Buttons: left steps red, middle green, right blue.  Keys: Esc quits.
#include "standins/context.h"
#include "standins/matrix.h"
#include "standins/frame.h"
#include "standins/lighting.h"
#include "standins/shapes.h"

#include <cstdlib>

GLfloat diffuseMaterial[4] = {0.5, 0.5, 0.5, 1.0};

static GLuint program;
static Shape sphere;
static Lighting lighting;
static MatrixStack projection, modelview;

void init(void)
{
    GLfloat mat_specular[] = {1.0, 1.0, 1.0, 1.0};
    GLfloat light_position[] = {1.0, 1.0, 1.0, 0.0};

    glClearColor(0.0, 0.0, 0.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    program = litProgram(false);
    sphere = solidSphere(1.0, 20, 16);
    for (int i = 0; i < 4; i++) {
        lighting.diffuse[i] = diffuseMaterial[i];
        lighting.specular[i] = mat_specular[i];
    }
    lighting.shininess = 25.0;
    eyePosition(lighting, modelview.top(), light_position); // fixed in eye coordinates
    // The diffuse reflectance is the current colour, white at first, until the first press.
    lighting.colourMaterial = true;
}

void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setLighting(program, lighting, projection.top(), modelview.top());
    drawShape(sphere);
    glFlush();
}

void reshape(int w, int h)
{
    aspectFitOrtho(projection, w, h, -1.5, 1.5, -1.5, 1.5, -10.0, 10.0);
    modelview.loadIdentity();
}

// Steps one stored component; single-precision storage makes ten presses a full cycle.
static void step(int component)
{
    diffuseMaterial[component] += 0.1;
    if (diffuseMaterial[component] > 1.0)
        diffuseMaterial[component] = 0.0;
    for (int i = 0; i < 4; i++)
        lighting.colour[i] = diffuseMaterial[i];
    glutPostRedisplay();
}

void mouse(int button, int state, int, int)
{
    if (state != GLUT_DOWN)
        return;
    switch (button) {
    case GLUT_LEFT_BUTTON:
        step(0);
        break;
    case GLUT_MIDDLE_BUTTON:
        step(1);
        break;
    case GLUT_RIGHT_BUTTON:
        step(2);
        break;
    }
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27)
        exit(0);
}

int main(int argc, char **argv)
{
    twinInit(&argc, argv, GLUT_SINGLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(500, 500);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    init();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutMouseFunc(mouse);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}
