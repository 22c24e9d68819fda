// One main for every test executable: the Qt application object must exist before any port
// thread or widget, and widget tests need a QApplication even when nothing is shown.
#include "PlainEventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A runtime folder of this test process's own, so that simulated boards started by tests that
// run in parallel never turn up in one another's port lists.
std::string private_runtime_folder(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
            return {};  // a death test's child shares its parent's folder
    }
    const char* tmp = ::getenv("TMPDIR");
    std::string path = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/flz7xx-test-XXXXXX";
    if (!::mkdtemp(path.data()))
        return {};
    ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    return path;
}

// The offscreen platform's own screen is 800 x 800, smaller than the console's window: tests
// get a desktop-sized one (2560 x 1440) unless they were given a screen of their own. The file
// lives in the private runtime folder.
void desktop_sized_offscreen_screen(const std::string& folder)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || folder.empty())
        return;
    const std::string config = folder + "/offscreen-screens.json";
    if (FILE* file = std::fopen(config.c_str(), "w")) {
        std::fputs(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 2560, "height": 1440,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})",
                   file);
        std::fclose(file);
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tests run the event loop the programs run.
    prefer_plain_event_loop();
    const std::string runtime = private_runtime_folder(argc, argv);
    desktop_sized_offscreen_screen(runtime);
    ::testing::InitGoogleTest(&argc, argv);
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    if (!runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return status;
}
