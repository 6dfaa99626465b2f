// Stands in for GL 1.1's fixed lighting of one light and one material: glLightfv,
// glLightModelfv(GL_LIGHT_MODEL_AMBIENT), glMaterialfv and glMaterialf, glColorMaterial with
// glEnable(GL_COLOR_MATERIAL) and glColor, glEnable(GL_LIGHTING) and glEnable(GL_LIGHT0), and
// glShadeModel for lit triangles: the lighting equation per vertex, in a shader.
#ifndef TWIN_LIGHTING_H
#define TWIN_LIGHTING_H

#include "matrix.h"

// One light and one material of the fixed pipeline, with GL's initial values; the light's
// position is in eye coordinates, as glLightfv leaves it (eyePosition below).
struct Lighting {
    GLfloat position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    GLfloat lightAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLfloat lightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLfloat lightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLfloat modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};   // the light model's ambient
    GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLfloat shininess = 0.0f;
    // Colour material for the diffuse reflectance: the vertices' colour stands for it.
    bool colourMaterial = false;
    GLfloat colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};   // the current colour
};

// The light position given while `modelview` is current, as glLightfv(GL_POSITION) takes it.
void eyePosition(Lighting &lighting, const Matrix &modelview, const GLfloat position[4]);

// The program of the fixed lighting equation, per vertex (flat: each triangle in the colour of
// its last vertex, as glShadeModel(GL_FLAT)), reading a position and a normal as attributes 0
// and 1 (the layout of shapes.h). It stays in use.
GLuint litProgram(bool flat);
// Hands the lighting and the two matrices to the lit program in use.
void setLighting(GLuint program, const Lighting &lighting, const Matrix &projection,
                 const Matrix &modelview);

#endif
