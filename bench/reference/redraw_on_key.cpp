// redraw_on_key.cpp -- reference for the idle benchmark: a 300 × 400 freeglut window that
// draws only when asked: its first frame, then a new colour at every key. Its exec to first
// frame is the bare start-up cost, and its key to pixels the least latency freeglut allows.
#include <GL/freeglut.h>

namespace {

int presses = 0;

void on_display() {
    float shade = (presses % 2 == 0) ? 0.8f : 0.4f;
    glClearColor(shade, 0.5f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

void on_key(unsigned char, int, int) {
    ++presses;
    glutPostRedisplay();
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(300, 400);
    glutCreateWindow("Reference Key");
    glutDisplayFunc(on_display);
    glutKeyboardFunc(on_key);
    glutMainLoop();
}
