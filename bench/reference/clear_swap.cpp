// clear_swap.cpp -- reference for the idle benchmark: a 300 × 400 freeglut window that
// clears and swaps at 60 frames a second, the least a game drawing every frame costs.
#include <GL/freeglut.h>

namespace {

constexpr int kFrameMs = 16;

void on_display() {
    glClearColor(0.1f, 0.2f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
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
    glutInitWindowSize(300, 400);
    glutCreateWindow("Reference Clear");
    glutDisplayFunc(on_display);
    glutTimerFunc(kFrameMs, on_tick, 0);
    glutMainLoop();
}
