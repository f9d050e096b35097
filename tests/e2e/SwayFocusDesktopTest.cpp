// A waiting box keeps the keys in sway, which gives every new window the focus: the status
// window that opens at connect while the notice that there is no tray waits leaves the focus
// with the notice.

#include "Harness.h"
#include "ProgramRun.h"
#include "SwaySession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The name of the window sway has focused; "" when none.
QString focusedName(const QJsonObject &node)
{
    if (node.value("focused").toBool() && !node.value("name").isNull())
        return node.value("name").toString();
    for (const char *list : {"nodes", "floating_nodes"})
        for (const QJsonValue &n : node.value(list).toArray())
            if (const QString name = focusedName(n.toObject()); !name.isEmpty())
                return name;
    return QString();
}

} // namespace

TEST(SwayFocus, TheStatusWindowOpeningAtConnectLeavesTheFocusWithTheWaitingNotice)
{
    SwaySession sway;
    REQUIRE_HARNESS(sway.ok(), sway.reason().toStdString());
    ProgramRun run;
    sway.prepare(run);
    // No bus with a watcher and no X tray: the program says so in a notice 5 s after its
    // start; the line comes up 3 s later.
    run.unsetEnv("DBUS_SESSION_BUS_ADDRESS");
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "external \"T-Online\" at 7s connect 1s\n");
    ASSERT_TRUE(run.start());
    const qint64 pid = run.process().processId();
    auto focused = [&] {
        return focusedName(QJsonDocument::fromJson(sway.swaymsg({"-t", "get_tree"}).toUtf8()).object());
    };
    ASSERT_TRUE(run.waitFor([&] { return !run.record().filter("box: shown style 64").isEmpty(); },
                            20000))
        << run.boxes().join('\n').toStdString();
    ASSERT_TRUE(run.waitFor([&] { return focused() == "BRONTEL"; }, 10000))
        << "the notice is not focused but \"" << focused().toStdString() << '"';
    ASSERT_TRUE(run.waitFor(
        [&] {
            for (const SwaySession::View &v : sway.viewsOf(pid))
                if (v.name.startsWith("Status"))
                    return true;
            return false;
        },
        20000))
        << "no status window";
    // What sway does with a new window it has done by now.
    run.waitFor([] { return false; }, 1500);
    EXPECT_EQ(focused(), "BRONTEL");
    run.signal(SIGKILL);
}
