#pragma once
// The real window connected to a simulated board of one chip, with the exact frames each user
// operation makes the board receive: the fixture of the tests that operate the section pages.

#include "MainWindow.h"
#include "PyStyledWidgets.h"
#include "SimProcess.h"
#include "WindowTestSupport.h"

#include <functional>
#include <memory>
#include <vector>

namespace window_test {

struct Step {
    const char* what;
    std::function<void(MainWindow&)> act;
    std::vector<WireFrame> frames;  // the board receives exactly these, in this order
};

inline WireFrame write(int cmd, int value) { return {cmd, 2, 2, value}; }
inline WireFrame read(int cmd) { return {cmd, 2, 1, 0}; }
inline WireFrame line(int cmd, int level) { return {cmd, 2, 2, level}; }
inline WireFrame pwm(int cmd, int d0, int d1) { return {cmd, 2, d0, d1}; }

class ChipWindowTest : public WindowTest {
protected:
    void connect(const QString& chip, const QString& label, const QStringList& more = {})
    {
        sim_ = std::make_unique<SimProcess>(QStringList{"--chip", chip} + more);
        ASSERT_TRUE(sim_->started());
        ASSERT_TRUE(connectAndIdentify(w(), sim_->port(), label));
        // Identification configured the pages and wrote nothing: the device-ID read is all.
        EXPECT_EQ(framesOf([](MainWindow&) {}), (std::vector<WireFrame>{})) << "after identification";
        EXPECT_EQ(userFrames(*sim_).front(), read(5));
    }

    std::vector<WireFrame> framesOf(const std::function<void(MainWindow&)>& act)
    {
        return framesSentBy(w(), *sim_, [&] { act(w()); });
    }

    void run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const std::vector<WireFrame> frames = framesOf(step.act);
            EXPECT_EQ(frames, step.frames) << "received " << describe(frames);
        }
    }

    std::unique_ptr<SimProcess> sim_;
};

// Shorthands for a user's operations on a member control.
template <class W>
std::function<void(MainWindow&)> clickOn(W* MainWindow::*control)
{
    return [control](MainWindow& m) { click(m.*control); };
}
inline std::function<void(MainWindow&)> chooseIn(PyCombobox* MainWindow::*list, int index)
{
    return [list, index](MainWindow& m) { choose(m.*list, index); };
}
inline std::function<void(MainWindow&)> dragTo(PySlider* MainWindow::*slider, int value)
{
    return [slider, value](MainWindow& m) { drag(m.*slider, value); };
}

}  // namespace window_test
