// smooth_cube: polygon smoothing with additive blending. A cube drawn from vertex and colour
// arrays, back faces culled; at start it is smoothed and blended with no depth test, so the far
// face drawn last adds its colours onto the near ones. The other mode is plain depth-tested.
// Keys: t/T switches between the smoothed-and-blended and the depth-tested mode; Esc quits.
// No mouse buttons.
#include <GL/glut.h>
#include <cstdlib>

bool polySmooth = 1;

static void init(void)
{
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glClearColor(0.0, 0.0, 0.0, 0.0);
}

#define NFACE 6

// The cube between the bounds; vertex n has red = bit 0, green = bit 1, blue = bit 2 of n.
void drawCube(GLdouble x0, GLdouble x1, GLdouble y0, GLdouble y1, GLdouble z0, GLdouble z1)
{
    static GLfloat v[8][3];
    static GLfloat c[8][4] = {
        {0.0, 0.0, 0.0, 1.0}, {1.0, 0.0, 0.0, 1.0}, {0.0, 1.0, 0.0, 1.0}, {1.0, 1.0, 0.0, 1.0},
        {0.0, 0.0, 1.0, 1.0}, {1.0, 0.0, 1.0, 1.0}, {0.0, 1.0, 1.0, 1.0}, {1.0, 1.0, 1.0, 1.0},
    };
    // Quad 1, 5, 6, 2 winds the other way round from the rest.
    static GLubyte indices[NFACE][4] = {
        {4, 5, 6, 7}, {2, 3, 7, 6}, {0, 4, 7, 3}, {0, 1, 5, 4}, {1, 5, 6, 2}, {0, 3, 2, 1},
    };

    v[0][0] = v[3][0] = v[4][0] = v[7][0] = (GLfloat)x0;
    v[1][0] = v[2][0] = v[5][0] = v[6][0] = (GLfloat)x1;
    v[0][1] = v[1][1] = v[4][1] = v[5][1] = (GLfloat)y0;
    v[2][1] = v[3][1] = v[6][1] = v[7][1] = (GLfloat)y1;
    v[0][2] = v[1][2] = v[2][2] = v[3][2] = (GLfloat)z0;
    v[4][2] = v[5][2] = v[6][2] = v[7][2] = (GLfloat)z1;

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, v);
    glColorPointer(4, GL_FLOAT, 0, c);
    glDrawElements(GL_QUADS, NFACE * 4, GL_UNSIGNED_BYTE, indices);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void display(void)
{
    if (polySmooth) {
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glEnable(GL_POLYGON_SMOOTH);
        glDisable(GL_DEPTH_TEST);
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glDisable(GL_POLYGON_SMOOTH);
        glEnable(GL_DEPTH_TEST);
    }

    glPushMatrix();
    glTranslatef(0.0, 0.0, -8.0);
    glRotatef(30.0, 1.0, 0.0, 0.0);
    glRotatef(60.0, 0.0, 1.0, 0.0);
    drawCube(-0.5, 0.5, -0.5, 0.5, -0.5, 0.5);
    glPopMatrix();

    glFlush();
}

void reshape(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, (GLfloat)w / (GLfloat)h, 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void keyboard(unsigned char key, int, int)
{
    switch (key) {
    case 't':
    case 'T':
        polySmooth = !polySmooth;
        glutPostRedisplay();
        break;
    case 27:
        exit(0);
    }
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowSize(200, 200);
    glutCreateWindow(argv[0]);
    init();
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
