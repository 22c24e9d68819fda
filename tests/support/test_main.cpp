// One main for every test executable: the Qt application object must exist before any port
// thread or widget, and widget tests need a QApplication even when nothing is shown.
#include "PlainEventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

#include <stdlib.h>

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

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tests run the event loop the programs run.
    prefer_plain_event_loop();
    const std::string runtime = private_runtime_folder(argc, argv);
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
