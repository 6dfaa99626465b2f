// material_mouse: colour material. A lit sphere's front diffuse reflectance follows the current
// colour; each mouse button steps one component of a stored diffuse colour by 0.1, wrapping
// past 1.0, and hands the whole colour to GL.
// Buttons: left steps red, middle green, right blue.  Keys: Esc quits.
#include <GL/glut.h>
#include <cstdlib>

#include "demo_frame.h"

GLfloat diffuseMaterial[4] = {0.5, 0.5, 0.5, 1.0};

void init(void)
{
    GLfloat mat_specular[] = {1.0, 1.0, 1.0, 1.0};
    GLfloat light_position[] = {1.0, 1.0, 1.0, 0.0};

    glClearColor(0.0, 0.0, 0.0, 0.0);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuseMaterial);
    glMaterialfv(GL_FRONT, GL_SPECULAR, mat_specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 25.0);
    glLightfv(GL_LIGHT0, GL_POSITION, light_position); // fixed in eye coordinates
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    // The tracked diffuse is now the current colour, OpenGL's initial white, until the first
    // press. Some GLs (Mesa 22.3) apply only a later change of the current colour, so give the
    // colour as a change: away from white, made to count by an empty glBegin/glEnd, and back.
    glColor4f(0.0, 0.0, 0.0, 1.0);
    glBegin(GL_POINTS);
    glEnd();
    glColor4f(1.0, 1.0, 1.0, 1.0);
}

void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSolidSphere(1.0, 20, 16);
    glFlush();
}

void reshape(int w, int h)
{
    aspectFitOrtho(w, h, -1.5, 1.5, -1.5, 1.5, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Steps one stored component; single-precision storage makes ten presses a full cycle.
static void step(int component)
{
    diffuseMaterial[component] += 0.1;
    if (diffuseMaterial[component] > 1.0)
        diffuseMaterial[component] = 0.0;
    glColor4fv(diffuseMaterial);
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
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_SINGLE | GLUT_RGB | GLUT_DEPTH);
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
