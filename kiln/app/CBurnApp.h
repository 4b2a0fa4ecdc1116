#pragma once
// kiln's application: the single-instance guard first (a second kiln brings the first one's
// window to the front and ends with 0), then the burn window, run modally; the program ends
// with it.

class CBurnApp {
public:
    static constexpr const char* kInstanceKey = "Application-Unique-Check-Is-Present-KilnBurn";

    int Run(int& argc, char** argv);
};
