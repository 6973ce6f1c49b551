// texture.cpp -- reference for the idle benchmark: uploads a 300 × 400 texture and draws it
// over a 300 × 400 freeglut window at 60 frames a second, as a game presenting every frame.
#include <GL/freeglut.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 300, kHeight = 400, kFrameMs = 16;
std::vector<std::uint32_t> pixels(kWidth* kHeight, 0xFF336699u);
GLuint texture = 0;
unsigned frame = 0;

void on_display() {
    ++frame;
    for (int i = 0; i < kWidth; ++i) pixels[i] = 0xFF000000u | frame;  // a row that moves
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kWidth, kHeight, 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glTexCoord2f(1, 1);
    glVertex2f(1, -1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, -1);
    glEnd();
    glutSwapBuffers();
}

void on_tick(int) {
    glutPostRedisplay();
    glutTimerFunc(kFrameMs, on_tick, 0);
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(kWidth, kHeight);
    glutCreateWindow("Reference Texture");
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glutDisplayFunc(on_display);
    glutTimerFunc(kFrameMs, on_tick, 0);
    glutMainLoop();
}
