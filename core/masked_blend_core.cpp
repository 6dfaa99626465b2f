// masked_blend_core: masked_blend with OpenGL 3.3 core. The opaque yellow sphere is drawn first
// with depth writes; the translucent cyan cube last, blended, with the depth buffer read-only.
// What the two display lists held, GLUT's sphere and cube, is in buffer objects, each drawn by
// a call of its own; both are lit by the fixed lighting equation in a shader (lighting.h), the
// cube's alpha its diffuse reflectance's. An idle-driven animation moves them through each
// other until they have exchanged depths.
// Keys: a/A starts the animation from the start positions; r/R puts both back; Esc quits.
// No mouse buttons.
#include "standins/context.h"
#include "standins/matrix.h"
#include "standins/frame.h"
#include "standins/lighting.h"
#include "standins/shapes.h"

#include <cstdlib>

#define MAXZ 8.0
#define MINZ -8.0
#define ZINC 0.4

static float solidZ = MAXZ;
static float transparentZ = MINZ;
static GLuint program;
static Shape sphere, cube;
static Lighting lighting;
static MatrixStack projection, modelview;

static void init(void)
{
    GLfloat mat_specular[] = {1.0, 1.0, 1.0, 0.15};
    GLfloat mat_shininess[] = {100.0};
    GLfloat position[] = {0.5, 0.5, 1.0, 0.0};

    for (int i = 0; i < 4; i++)
        lighting.specular[i] = mat_specular[i];
    lighting.shininess = mat_shininess[0];
    eyePosition(lighting, modelview.top(), position); // fixed in eye coordinates
    glEnable(GL_DEPTH_TEST);
    program = litProgram(false);

    sphere = solidSphere(0.4, 16, 16);
    cube = solidCube(0.6);
}

// The material's diffuse reflectance and emission, as glMaterialfv set them.
static void material(const GLfloat diffuse[4], const GLfloat emission[4])
{
    for (int i = 0; i < 4; i++) {
        lighting.diffuse[i] = diffuse[i];
        lighting.emission[i] = emission[i];
    }
}

static void drawLit(const Shape &shape)
{
    setLighting(program, lighting, projection.top(), modelview.top());
    drawShape(shape);
}

void display(void)
{
    GLfloat mat_solid[] = {0.75, 0.75, 0.0, 1.0};
    GLfloat mat_zero[] = {0.0, 0.0, 0.0, 1.0};
    GLfloat mat_transparent[] = {0.0, 0.8, 0.8, 0.6};
    GLfloat mat_emission[] = {0.0, 0.3, 0.3, 0.6};

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    modelview.push();
    modelview.translate(-0.15, -0.15, solidZ);
    material(mat_solid, mat_zero);
    drawLit(sphere);
    modelview.pop();

    modelview.push();
    modelview.translate(0.15, 0.15, transparentZ);
    modelview.rotate(15.0, 1.0, 1.0, 0.0);
    modelview.rotate(30.0, 0.0, 1.0, 0.0);
    material(mat_transparent, mat_emission);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);     // tested against the sphere, but hides nothing itself
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawLit(cube);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    modelview.pop();

    glutSwapBuffers();
}

void reshape(int w, int h)
{
    aspectFitOrtho(projection, w, h, -1.5, 1.5, -1.5, 1.5, -10.0, 10.0);
    modelview.loadIdentity();
}

// One animation step per idle call; the call after the last step removes itself.
void animate(void)
{
    if (solidZ <= MINZ || transparentZ >= MAXZ) {
        glutIdleFunc(NULL);
    } else {
        solidZ -= ZINC;
        transparentZ += ZINC;
        glutPostRedisplay();
    }
}

void keyboard(unsigned char key, int, int)
{
    switch (key) {
    case 'a':
    case 'A':
        solidZ = MAXZ;
        transparentZ = MINZ;
        glutIdleFunc(animate);
        break;
    case 'r':
    case 'R':
        solidZ = MAXZ;
        transparentZ = MINZ;
        glutPostRedisplay();
        break;
    case 27:
        exit(0);
    }
}

int main(int argc, char **argv)
{
    twinInit(&argc, argv, GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(500, 500);
    glutInitWindowPosition(50, 50);
    glutCreateWindow("Depth Mask");
    init();
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
