#include "GuiTest.h"

#include <gtest/gtest.h>

namespace ZARN::test {
Application* application = nullptr;
}

// The toolkit needs its start-up and one Application around every view, as a program has.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ZARN::Application::startup(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(),
                               SW_SHOWNORMAL);
    ZARN::Application application("gui_tests", argc, argv);
    ZARN::test::application = &application;
    return RUN_ALL_TESTS();
}
