#pragma once
// kiln's application: the single-instance guard first, then the burn window, run modally; the
// program ends with it. A start that finds another burner running brings that one's window to
// the front and waits for it to end in a window of its own, then burns whatever cdlist.dat still
// names; a start that cannot tell whether another burner runs says so and burns nothing.

#include "BurnProcedure.h"

#include <QString>
#include <functional>

class CSingleInstance;

class CBurnApp {
public:
    static constexpr const char* kInstanceKey = "Application-Unique-Check-Is-Present-KilnBurn";
    static constexpr const char* kClaimFailedText =
        "Kiln cannot make sure that no other burner is running, so it burns nothing.\n%1\n"
        "The backup stays listed for the next start of Kiln.";

    using Reporter = std::function<void(const QString& text)>;

    int Run(int& argc, char** argv);
    // For tests that stop kiln at a step of its burn.
    void SetStepHook(BurnProcedure::StepHook hook) { stepHook_ = std::move(hook); }

    // Makes this process the one burner, waiting visibly while another one runs. False when the
    // claim failed (told to report) or the operator cancelled the wait.
    static bool TakeInstance(CSingleInstance& guard, const Reporter& report);

private:
    BurnProcedure::StepHook stepHook_;
};
