// The fixed lighting equation of the twins, in a shader (lighting.h).
#include "lighting.h"

#include <cmath>

// Transforms the position once, by the matrix passed in, and keeps only the result. Later changes
// to the modelview matrix do not move the light; for it to follow them, this must be called again
// before setLighting.
void eyePosition(Lighting &lighting, const Matrix &modelview, const GLfloat position[4])
{
    transformPoint(modelview, position, lighting.position);
}

// Per vertex: the emission and the ambient light of the scene, then the light's ambient,
// diffuse (n.L) and specular ((n.H)^shininess, where n.L > 0) terms, each reflectance times the
// light's colour, with H the half vector between the light and a viewer infinitely far along
// +z. Normals are taken into eye coordinates but not normalised, as without GL_NORMALIZE.
// SHADE is flat or smooth.
static const char *litVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 projectionModelview;
uniform mat4 modelview;
uniform mat3 normalTransform;
uniform vec4 lightPosition;   // in eye coordinates
uniform vec3 lightDirection;  // a light infinitely far: its direction and half vector, unit
uniform vec3 halfVector;
uniform vec3 sceneColour;     // emission + the model's ambient times the ambient reflectance
uniform vec3 ambientProduct, diffuseProduct, specularProduct;
uniform vec3 lightDiffuse;
uniform float shininess;
uniform bool colourMaterial;
uniform vec4 colour;          // the current colour, for colour material
uniform float alpha;          // the diffuse reflectance's alpha
SHADE out vec4 litColour;

void main()
{
    vec4 eye = modelview * vec4(position, 1.0);
    vec3 n = normalTransform * normal;
    vec3 L = lightDirection, H = halfVector;
    if (lightPosition.w != 0.0) {
        L = normalize(lightPosition.xyz / lightPosition.w - eye.xyz / eye.w);
        H = normalize(L + vec3(0.0, 0.0, 1.0));
    }
    float nL = max(dot(n, L), 0.0);
    float nH = max(dot(n, H), 0.0);
    float specular = 0.0;
    if (nL > 0.0)
        specular = shininess == 0.0 ? 1.0 : (nH > 0.0 ? pow(nH, shininess) : 0.0);
    vec3 diffuse = colourMaterial ? lightDiffuse * colour.rgb : diffuseProduct;
    vec3 c = sceneColour + ambientProduct + nL * diffuse + specular * specularProduct;
    litColour = vec4(clamp(c, 0.0, 1.0), colourMaterial ? colour.a : alpha);
    gl_Position = projectionModelview * vec4(position, 1.0);
}
)";

static const char *litFragment = R"(
SHADE in vec4 litColour;
out vec4 fragColour;

void main()
{
    fragColour = litColour;
}
)";

// The one define gives SHADE the same meaning in both shaders, which do not compile without it.
// Each call builds a new program, so call it once per shading mode, not once per frame.
GLuint litProgram(bool flat)
{
    GLuint program = twinProgram(litVertex, litFragment, flat ? "#define SHADE flat\n" : "#define SHADE smooth\n");
    glUseProgram(program);
    return program;
}

// Scales a vector to unit length; a zero vector stays zero instead of dividing by zero. For (3, 0,
// 4) the squares sum to 25, k is 0.2 and the result is (0.6, 0, 0.8).
static void normalised(const GLfloat in[3], GLfloat out[3])
{
    GLfloat length = in[0] * in[0] + in[1] * in[1] + in[2] * in[2];
    GLfloat k = length > 0.0f ? 1.0f / sqrtf(length) : 0.0f;
    for (int i = 0; i < 3; i++)
        out[i] = in[i] * k;
}

// The glUniform calls write to the program in use, while the argument only serves to look up
// locations, so both must be the same program. Call it again after a matrix or the lighting
// changes, before drawing.
void setLighting(GLuint program, const Lighting &l, const Matrix &projection, const Matrix &modelview)
{
    auto at = [program](const char *name) { return glGetUniformLocation(program, name); };
    Matrix pm = multiply(projection, modelview);
    GLfloat normals[9];
    normalMatrix(modelview, normals);
    glUniformMatrix4fv(at("projectionModelview"), 1, GL_FALSE, pm.m);
    glUniformMatrix4fv(at("modelview"), 1, GL_FALSE, modelview.m);
    glUniformMatrix3fv(at("normalTransform"), 1, GL_FALSE, normals);
    glUniform4fv(at("lightPosition"), 1, l.position);
    // These two vectors count only when the position's w is 0; otherwise the shader works out its
    // own at each vertex.
    GLfloat direction[3], half[3];
    normalised(l.position, direction);
    // Adding the viewer's direction (0, 0, 1) gives the half vector: a light along (0, 0, 1) sums
    // to (0, 0, 2), normalised to (0, 0, 1).
    GLfloat sum[3] = {direction[0], direction[1], direction[2] + 1.0f};
    normalised(sum, half);
    glUniform3fv(at("lightDirection"), 1, direction);
    glUniform3fv(at("halfVector"), 1, half);
    GLfloat scene[3], ambient[3], diffuse[3], specular[3];
    // Products that are the same for every vertex are formed once here. With the initial values,
    // scene is 0 + 0.2 * 0.2 = 0.04.
    for (int i = 0; i < 3; i++) {
        scene[i] = l.emission[i] + l.modelAmbient[i] * l.ambient[i];
        ambient[i] = l.lightAmbient[i] * l.ambient[i];
        diffuse[i] = l.lightDiffuse[i] * l.diffuse[i];
        specular[i] = l.lightSpecular[i] * l.specular[i];
    }
    glUniform3fv(at("sceneColour"), 1, scene);
    glUniform3fv(at("ambientProduct"), 1, ambient);
    glUniform3fv(at("diffuseProduct"), 1, diffuse);
    glUniform3fv(at("specularProduct"), 1, specular);
    // Sent without the material's reflectance, because with colour material the shader multiplies
    // it by the current colour instead of using diffuseProduct.
    glUniform3fv(at("lightDiffuse"), 1, l.lightDiffuse);
    glUniform1f(at("shininess"), l.shininess);
    glUniform1i(at("colourMaterial"), l.colourMaterial);
    glUniform4fv(at("colour"), 1, l.colour);
    glUniform1f(at("alpha"), l.diffuse[3]);
}
