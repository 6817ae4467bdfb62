// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of the window platform made before Qt starts: X11 on Wayland where XWayland is
// there (so that the window can be placed at all), and X shared memory left off.
#include "platform/PlatformChoice.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <optional>

using namespace vantorel;

namespace {
using Value = std::optional<QByteArray>;

// The variable's value as the environment has it now; none where it is not set.
Value environmentValue(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? Value(qgetenv(name)) : std::nullopt;
}
}  // namespace

// Only a Wayland session with XWayland and no platform chosen switches to xcb.
TEST(PlatformChoice, XcbOnlyOnWaylandWithXWayland)
{
    struct Row {
        const char* name;
        Value wayland, display, platform;
        Value result;
    };
    const Row rows[] = {
        {"wayland with XWayland", "wayland-0", ":0", std::nullopt, "xcb"},
        {"platform chosen", "wayland-0", ":0", "wayland", "wayland"},
        {"platform empty counts as unset", "wayland-0", ":0", "", "xcb"},
        {"no XWayland", "wayland-0", std::nullopt, std::nullopt, std::nullopt},
        {"plain X11", std::nullopt, ":0", std::nullopt, std::nullopt},
        {"empty WAYLAND_DISPLAY", "", ":0", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        ScopedEnv wayland("WAYLAND_DISPLAY", row.wayland);
        ScopedEnv display("DISPLAY", row.display);
        ScopedEnv platform("QT_QPA_PLATFORM", row.platform);
        preferX11WhereWaylandCannotPlaceWindows();
        const Value now = environmentValue("QT_QPA_PLATFORM");
        EXPECT_EQ(now, row.result) << row.name;
    }
}

// Pictures go without X shared memory unless the user chose: any value of QT_XCB_NO_MITSHM is
// left as it is, except 0, which asks for shared memory and so is taken away.
TEST(PlatformChoice, NoSharedMemoryUnlessTheUserChose)
{
    const std::pair<Value, Value> rows[] = {
        {std::nullopt, "1"},
        {"1", "1"},
        {"", ""},
        {"0", std::nullopt},
    };
    for (const auto& [before, after] : rows) {
        ScopedEnv shm("QT_XCB_NO_MITSHM", before);
        presentWithoutSharedMemory();
        const Value now = environmentValue("QT_XCB_NO_MITSHM");
        EXPECT_EQ(now, after) << (before ? before->constData() : "unset");
    }
}
