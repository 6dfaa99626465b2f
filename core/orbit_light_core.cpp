// orbit_light_core: orbit_light with OpenGL 3.3 core. The light position is taken into eye
// coordinates by the program's own modelview matrix at the point where the original gave it,
// inside the rotation that places the wire-cube marker and outside the torus's
// transformations, so the rotation moves the light but not the torus. The torus is lit by the
// fixed lighting equation in a shader (lighting.h); the marker is drawn unlit by a shader of its
// own, in the colour the original set with lighting off.
// Buttons: left turns the light 30 degrees further about the x axis.  Keys: Esc quits.
#include "standins/context.h"
#include "standins/matrix.h"
#include "standins/lighting.h"
#include "standins/shapes.h"

#include <cstdlib>

static int spin = 0;

static const char *unlitVertex = R"(
layout(location = 0) in vec3 position;
uniform mat4 projectionModelview;

void main()
{
    gl_Position = projectionModelview * vec4(position, 1.0);
}
)";

static const char *unlitFragment = R"(
uniform vec4 colour;
out vec4 fragColour;

void main()
{
    fragColour = colour;
}
)";

static GLuint litShader, unlitShader;
static Shape marker, torus;
static Lighting lighting;
static MatrixStack projection, modelview;

void init(void)
{
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    litShader = litProgram(false);   // smooth shading
    unlitShader = twinProgram(unlitVertex, unlitFragment);
    marker = wireCube(0.1);
    torus = solidTorus(0.275, 0.85, 8, 15);
}

// The marker in one colour, through the current matrices.
static void drawUnlit(const Shape &shape, const GLfloat colour[4])
{
    glUseProgram(unlitShader);
    Matrix pm = multiply(projection.top(), modelview.top());
    glUniformMatrix4fv(glGetUniformLocation(unlitShader, "projectionModelview"), 1, GL_FALSE, pm.m);
    glUniform4fv(glGetUniformLocation(unlitShader, "colour"), 1, colour);
    drawShape(shape);
}

void display(void)
{
    GLfloat position[] = {0.0, 0.0, 1.5, 1.0};
    GLfloat cyan[] = {0.0, 1.0, 1.0, 1.0};

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    modelview.push();
    modelview.lookAt(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    modelview.push();
    modelview.rotate((GLfloat)spin, 1.0, 0.0, 0.0);
    eyePosition(lighting, modelview.top(), position); // transformed by the rotation
    modelview.translate(0.0, 0.0, 1.5);
    drawUnlit(marker, cyan);
    modelview.pop();

    glUseProgram(litShader);
    setLighting(litShader, lighting, projection.top(), modelview.top());
    drawShape(torus);
    modelview.pop();
    glFlush();
}

void reshape(int w, int h)
{
    glViewport(0, 0, w, h);
    projection.loadIdentity();
    projection.perspective(40.0, (GLfloat)w / (GLfloat)h, 1.0, 20.0);
    modelview.loadIdentity();
}

void mouse(int button, int state, int, int)
{
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
        spin = (spin + 30) % 360;
        glutPostRedisplay();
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
