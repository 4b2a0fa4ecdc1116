#include "ubo/recorder/Recorder.h"
#include "ubo/recorder/RecorderConfig.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main(int argc, char** argv) {
    using namespace ubo::recorder;
    RecorderConfig cfg;
    std::string error;
    switch (parseArgs(argc, argv, cfg, error)) {
    case ArgsResult::Help:
        std::fputs(usageText().c_str(), stdout);
        return 0;
    case ArgsResult::Error:
        std::fprintf(stderr, "ubo-recorder: %s\nTry ubo-recorder --help.\n", error.c_str());
        return 2;
    case ArgsResult::Run:
        break;
    }
    if (!validate(cfg, error)) {
        std::fprintf(stderr, "ubo-recorder: bad configuration: %s\n", error.c_str());
        return 2;
    }
    // Signals are taken by this thread alone, so every worker runs undisturbed until stop().
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Recorder recorder(cfg);
    if (!recorder.start(error)) {
        std::fprintf(stderr, "ubo-recorder: %s\n", error.c_str());
        return 1;
    }
    std::printf("ubo-recorder: \"%s\", %d cameras, listening on %s port %d\n", cfg.name.c_str(),
                cfg.cameraCount(), cfg.bind.c_str(), recorder.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    recorder.stop();
    std::printf("ubo-recorder: stopped\n");
    return 0;
}
