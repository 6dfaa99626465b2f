// The vertex arrays of the twins, in buffer objects (vertices.h).
#include "vertices.h"

#include <cstddef>

// Lays interleaved floats out as consecutive attributes of a new vertex array object, whose
// returned name can then be passed on to have indices attached for indexed drawing.
GLuint vertexArray(const void *vertices, GLsizeiptr bytes, std::initializer_list<GLint> sizes,
                   GLuint *buffer)
{
    GLsizei stride = 0;
    for (GLint n : sizes)
        stride += n * (GLsizei)sizeof(GLfloat);
    GLuint vao, data;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &data);
    glBindBuffer(GL_ARRAY_BUFFER, data);
    glBufferData(GL_ARRAY_BUFFER, bytes, vertices, vertices ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    GLuint location = 0;
    size_t offset = 0;
    for (GLint n : sizes) {
        // Records the buffer bound to GL_ARRAY_BUFFER at this moment, so that binding must come
        // first; sizes {3, 3} give stride 24 and offsets 0 and 12.
        glVertexAttribPointer(location, n, GL_FLOAT, GL_FALSE, stride, (void *)offset);
        glEnableVertexAttribArray(location);
        location++;
        offset += n * sizeof(GLfloat);
    }
    glBindVertexArray(0);
    if (buffer)
        *buffer = data;
    return vao;
}

void elementArray(GLuint vao, const void *indices, GLsizeiptr bytes)
{
    GLuint data;
    glBindVertexArray(vao);
    glGenBuffers(1, &data);
    // The vertex array object itself keeps this binding, so vao must already be bound here.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, data);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, indices, GL_STATIC_DRAW);
    glBindVertexArray(0);
}
