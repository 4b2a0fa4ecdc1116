/*
 * Hands control to CBurnApp and returns its result as exit status.
 */
#include "CBurnApp.h"

int main(int argc, char** argv) {
    CBurnApp app;
    return app.Run(argc, argv);
}
