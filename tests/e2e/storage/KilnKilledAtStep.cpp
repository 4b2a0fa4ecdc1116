// kiln as the product builds it, except that it kills itself (SIGKILL, as a power cut would stop
// it) when its burn reaches the step its one argument names: "session-pending" (the journal is
// written, the session not yet) or "session-written" (the session is the disc's last, nothing
// cleaned up yet). Built for the storage tests only.
#include "CBurnApp.h"

#include <csignal>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    BurnProcedure::Step stop;
    if (std::strcmp(argv[1], "session-pending") == 0)
        stop = BurnProcedure::Step::SessionPending;
    else if (std::strcmp(argv[1], "session-written") == 0)
        stop = BurnProcedure::Step::SessionWritten;
    else
        return 2;
    int qtArgc = 1; // the step is not Qt's
    CBurnApp app;
    app.SetStepHook([stop](BurnProcedure::Step reached) {
        if (reached == stop)
            std::raise(SIGKILL);
    });
    return app.Run(qtArgc, argv);
}
