// The lit still life: four flat-shaded solids in their own colours, tilted by 30 degrees,
// lit by one positional light fixed at (0, 0, 10) in eye coordinates.
#include "scene.h"

#include <GL/glut.h>

// On each axis the offsets stay within half a pixel and sum to zero within 0.000001, so averaging
// the passes softens edges without shifting the picture.
float j8[JITTER_PASSES][2] = {
    {-0.334818f, 0.435331f}, {0.286438f, -0.393495f}, {0.459462f, 0.14154f},
    {-0.414498f, -0.192829f}, {-0.18379f, 0.082102f}, {-0.079263f, -0.317383f},
    {0.102254f, 0.299133f},  {0.164216f, -0.054399f},
};

// Needs a current GL context, so it runs after glutCreateWindow. Diffuse colour is left to
// displayObjects, which sets it per solid.
void init(void)
{
    GLfloat mat_ambient[] = {1.0, 1.0, 1.0, 1.0};
    GLfloat mat_specular[] = {1.0, 1.0, 1.0, 1.0};
    GLfloat light_position[] = {0.0, 0.0, 10.0, 1.0};
    GLfloat lm_ambient[] = {0.2, 0.2, 0.2, 1.0};

    glMaterialfv(GL_FRONT, GL_AMBIENT, mat_ambient);
    glMaterialfv(GL_FRONT, GL_SPECULAR, mat_specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 50.0);
    glLightfv(GL_LIGHT0, GL_POSITION, light_position); // modelview is still the identity
    // With a material ambient of 1, this gives even a face turned away from the light a grey of
    // 0.2.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, lm_ambient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glClearColor(0.0, 0.0, 0.0, 0.0);
    // accumClear relies on this zero when it clears a real accumulation buffer.
    glClearAccum(0.0, 0.0, 0.0, 0.0);
}

void displayObjects(float depthOffset)
{
    GLfloat torus_diffuse[] = {0.7, 0.7, 0.0, 1.0};
    GLfloat cube_diffuse[] = {0.0, 0.7, 0.7, 1.0};
    GLfloat sphere_diffuse[] = {0.7, 0.0, 0.7, 1.0};
    GLfloat octa_diffuse[] = {0.7, 0.4, 0.4, 1.0};

    glPushMatrix();
    if (depthOffset != 0.0f)
        glTranslatef(0.0, 0.0, depthOffset);
    // Issued after the offset, so the scene tilts about its own origin, not about the eye.
    glRotatef(30.0, 1.0, 0.0, 0.0);

    glPushMatrix();
    glTranslatef(-0.80, 0.35, 0.0);
    // Adds to the shared tilt about the same axis: 30 + 100 = 130 degrees in all.
    glRotatef(100.0, 1.0, 0.0, 0.0);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, torus_diffuse);
    glutSolidTorus(0.275, 0.85, 16, 16);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-0.75, -0.50, 0.0);
    glRotatef(45.0, 0.0, 0.0, 1.0);
    // The later call acts on the vertices first: the cube tips about x, then turns about z.
    glRotatef(45.0, 1.0, 0.0, 0.0);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, cube_diffuse);
    glutSolidCube(1.5);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(0.75, 0.60, 0.0);
    glRotatef(30.0, 1.0, 0.0, 0.0);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, sphere_diffuse);
    glutSolidSphere(1.0, 16, 16);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(0.70, -0.90, 0.25);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, octa_diffuse);
    glutSolidOctahedron();
    glPopMatrix();

    glPopMatrix();
}
