// The program on an X server and an accessibility bus of the test's own,
// read and worked as a screen reader does, through atspi_probe.
#pragma once

#include "../app/x11_test.h"
#include "support/accessibility_bus.h"
#include "support/accessible_tree.h"
#include "support/program_rig.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace varkel::testing {

class ScreenReaderTest : public X11Test {
protected:
    static void SetUpTestSuite() {
        // The X server first: the launcher tells it where the bus is.
        std::string why;
        if (UseOwnXServer(why)) busReady_ = UseOwnAccessibilityBus(VARKEL_ATSPI_PROBE, busWhy_);
        X11Test::SetUpTestSuite();
    }

    void SetUp() override {
        X11Test::SetUp();
        if (!x11Ready()) return;
        if (!busReady_) GTEST_SKIP() << "no accessibility bus: " << busWhy_;
        rig = std::make_unique<ProgramRig>();
        ASSERT_TRUE(rig->window->buildMainWindow());
        rig->start();
        rig->model.setRecording(true);
        ASSERT_TRUE(rig->plug());
        rig->window->show();
        ASSERT_TRUE(WaitFor([&] { return rig->window->isVisible() && rig->core.link.idle(); }));
        // The registry learns of the program once Qt's bridge is up.
        ASSERT_TRUE(WaitFor([&] { return probe({QStringLiteral("tree")}).first == 0; }, 20000)) << lastError_;
    }

    // Runs atspi_probe on this program while its event loop answers.
    std::pair<int, QString> probe(QStringList args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), QString::fromStdString(AccessibilityBusAddress()));
        p.setProcessEnvironment(env);
        args.prepend(QString::number(QCoreApplication::applicationPid()));
        p.start(QStringLiteral(VARKEL_ATSPI_PROBE), args);
        if (!p.waitForStarted(5000)) return {-1, {}};
        WaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
            return {-1, {}};
        }
        lastError_ = QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
    }

    std::vector<AccessibleNode> tree() {
        const auto [code, out] = probe({QStringLiteral("tree")});
        EXPECT_EQ(code, 0) << lastError_;
        return ParseTree(out.toStdString());
    }

    // Does `action` on the first showing object of that role and name.
    bool act(const char* role, const QString& name, const char* action) {
        const auto result = probe({QStringLiteral("do"), QString::fromLatin1(role), name, QString::fromLatin1(action)});
        return result.first == 0;
    }

    std::unique_ptr<ProgramRig> rig;
    std::string lastError_;
    inline static bool busReady_ = false;
    inline static std::string busWhy_;
};

}  // namespace varkel::testing
