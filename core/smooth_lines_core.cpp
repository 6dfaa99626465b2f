// smooth_lines_core: smooth_lines with OpenGL 3.3 core, which leaves smoothed lines to the
// driver and deprecates wide ones (OpenGL ES need draw none). Each line is a quad of its own in window coordinates, its ends taken
// there through the program's own matrices: smoothed, the quad reaches half a pixel beyond the
// line's width and ends, and each fragment's coverage, its alpha, comes from its distance to
// the line, blended over what is there; plain, the quad is the band GL fills for a wide line,
// the line's width across its minor axis, every fragment covered. Prints, as the original
// does, the widths the GL offers for smoothed lines.
// Keys: a/A toggles smoothing and blending; r/R turns the lines 20 degrees in opposite senses;
// Esc quits.  No mouse buttons.
#include "standins/context.h"
#include "standins/matrix.h"
#include "standins/frame.h"
#include "standins/vertices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

static float rotAngle = 0.0;
bool antialias = 1;
static GLfloat lineWidth = 1.0;

// The quad's corners come in window coordinates and go to clip coordinates through the
// viewport's size; the fragment's coverage falls from 1 to 0 over the pixel around each edge.
static const char *vertexShader = R"(
layout(location = 0) in vec2 position;
uniform vec2 viewportSize;

void main()
{
    gl_Position = vec4(position / viewportSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

static const char *fragmentShader = R"(
uniform vec4 colour;
uniform bool smoothed;
uniform vec2 lineStart, lineEnd;   // window coordinates
uniform float halfWidth;
out vec4 fragColour;

void main()
{
    float coverage = 1.0;
    if (smoothed) {
        vec2 along = lineEnd - lineStart;
        float length = max(sqrt(dot(along, along)), 1e-6);
        vec2 unit = along / length;
        vec2 p = gl_FragCoord.xy - lineStart;
        float across = abs(dot(p, vec2(-unit.y, unit.x)));
        float past = max(-dot(p, unit), dot(p, unit) - length);   // beyond an end, or < 0
        coverage = clamp(halfWidth + 0.5 - across, 0.0, 1.0) * clamp(0.5 - past, 0.0, 1.0);
    }
    fragColour = vec4(colour.rgb, colour.a * coverage);
}
)";

static GLuint program, quadVao, quadBuffer;
static MatrixStack projection, modelview;
static GLint viewport[4];

void init(void)
{
    GLfloat granularity, range[2];
    smoothLineWidths(&granularity, range);
    printf("GL_LINE_WIDTH_GRANULARITY value is %3.1f\n", granularity);
    printf("GL_LINE_WIDTH_RANGE values are %3.1f %3.1f\n", range[0], range[1]);
    fflush(stdout); // the report now, even into a file or a pipe

    lineWidth = 3.0;
    glClearColor(0.0, 0.0, 0.0, 0.0);
    program = twinProgram(vertexShader, fragmentShader);
    quadVao = vertexArray(NULL, 8 * sizeof(GLfloat), {2}, &quadBuffer);
}

// A point of the scene in window coordinates, through the current matrices and the viewport.
static void toWindow(GLfloat x, GLfloat y, GLfloat out[2])
{
    GLfloat in[4] = {x, y, 0.0, 1.0}, clip[4];
    transformPoint(multiply(projection.top(), modelview.top()), in, clip);
    out[0] = viewport[0] + (clip[0] / clip[3] + 1.0f) * 0.5f * viewport[2];
    out[1] = viewport[1] + (clip[1] / clip[3] + 1.0f) * 0.5f * viewport[3];
}

// The line from (x0, y0) to (x1, y1) in the current colour, as a quad.
static void drawLine(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1, const GLfloat colour[4])
{
    GLfloat a[2], b[2];
    toWindow(x0, y0, a);
    toWindow(x1, y1, b);
    GLfloat dx = b[0] - a[0], dy = b[1] - a[1], h = lineWidth / 2.0f;
    GLfloat corners[4][2];
    if (antialias) {   // the line's rectangle, half a pixel larger all round
        GLfloat length = sqrtf(dx * dx + dy * dy);
        GLfloat ux = length > 0.0f ? dx / length : 1.0f, uy = length > 0.0f ? dy / length : 0.0f;
        GLfloat ax = ux * 0.5f, ay = uy * 0.5f, cx = -uy * (h + 0.5f), cy = ux * (h + 0.5f);
        GLfloat quad[4][2] = {{a[0] - ax + cx, a[1] - ay + cy}, {a[0] - ax - cx, a[1] - ay - cy},
                              {b[0] + ax + cx, b[1] + ay + cy}, {b[0] + ax - cx, b[1] + ay - cy}};
        for (int k = 0; k < 4; k++)
            corners[k][0] = quad[k][0], corners[k][1] = quad[k][1];
    } else {   // the width across the minor axis: up and down for a line more across than up
        bool xMajor = fabsf(dx) >= fabsf(dy);
        GLfloat ox = xMajor ? 0.0f : h, oy = xMajor ? h : 0.0f;
        GLfloat quad[4][2] = {{a[0] + ox, a[1] + oy}, {a[0] - ox, a[1] - oy},
                              {b[0] + ox, b[1] + oy}, {b[0] - ox, b[1] - oy}};
        for (int k = 0; k < 4; k++)
            corners[k][0] = quad[k][0], corners[k][1] = quad[k][1];
    }
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "viewportSize"), (GLfloat)viewport[2], (GLfloat)viewport[3]);
    glUniform4fv(glGetUniformLocation(program, "colour"), 1, colour);
    glUniform1i(glGetUniformLocation(program, "smoothed"), antialias);
    glUniform2f(glGetUniformLocation(program, "lineStart"), a[0], a[1]);
    glUniform2f(glGetUniformLocation(program, "lineEnd"), b[0], b[1]);
    glUniform1f(glGetUniformLocation(program, "halfWidth"), h);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof corners, corners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

void display(void)
{
    GLfloat green[] = {0.0, 1.0, 0.0, 1.0};
    GLfloat blue[] = {0.0, 0.0, 1.0, 1.0};

    glClear(GL_COLOR_BUFFER_BIT);
    if (antialias) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }

    modelview.push();
    modelview.rotate(-rotAngle, 0.0, 0.0, 0.1);
    drawLine(-0.5, 0.5, 0.5, -0.5, green);
    modelview.pop();

    modelview.push();
    modelview.rotate(rotAngle, 0.0, 0.0, 0.1);
    drawLine(0.5, 0.5, -0.5, -0.5, blue);
    modelview.pop();

    glFlush();
}

void reshape(int w, int h)
{
    aspectFitOrtho2D(projection, w, h, -1.0, 1.0, -1.0, 1.0);
    modelview.loadIdentity();
    glGetIntegerv(GL_VIEWPORT, viewport);
}

void keyboard(unsigned char key, int, int)
{
    switch (key) {
    case 'a':
    case 'A':
        antialias = !antialias;
        glutPostRedisplay();
        break;
    case 'r':
    case 'R':
        rotAngle += 20.0;
        if (rotAngle >= 360.0)
            rotAngle = 0.0;
        glutPostRedisplay();
        break;
    case 27:
        exit(0);
    }
}

int main(int argc, char **argv)
{
    twinInit(&argc, argv, GLUT_SINGLE | GLUT_RGB);
    glutInitWindowSize(200, 200);
    glutCreateWindow(argv[0]);
    init();
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
