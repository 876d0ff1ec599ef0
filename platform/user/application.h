// The program's application object: one lives for the whole run, in main (or in the main of
// a tool, a benchmark or a fuzz target). Offscreen runs without a display: windows, painting
// and dialogs still work, off the screen. A QT_QPA_PLATFORM already set in the environment
// is kept.
#pragma once
#include <memory>

class ApplicationInstance {
public:
    enum class Display { Screen, Offscreen };

    // argc and argv must outlive the instance.
    ApplicationInstance(int& argc, char** argv, Display display = Display::Screen);
    ~ApplicationInstance();
    ApplicationInstance(const ApplicationInstance&) = delete;
    ApplicationInstance& operator=(const ApplicationInstance&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};
