// "varkel Destroy" ends the first instance and nothing else. The first
// instance's process id, learnt when the second instance connects, may
// belong to another process by the time the first instance should be ended.
// The test makes that happen in a user and process id namespace of its own,
// where it can give a new process the id of the one that ended.
//
// A binary of its own: the test forks, which is only sound in a process
// that has started no threads (no Qt application before the fork).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/instance_channel.h"
#include "support/temp_folder.h"

namespace varkel::app {
namespace {

// Exit codes of the process that plays the scene in the namespace.
constexpr int kOtherSurvived = 0;
constexpr int kOtherKilled = 1;
constexpr int kSceneFailed = 2;
constexpr int kNoNamespaces = 77;

bool WriteSmallFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// The kernel's argument of clone3, as far as the test needs it.
struct CloneArgs {
    uint64_t flags, pidfd, childTid, parentTid, exitSignal, stack, stackSize, tls, setTid, setTidSize, cgroup;
};

// A new process with the id `pid` (free by now), sleeping until killed.
pid_t StartWithId(pid_t pid) {
    pid_t ids[1] = {pid};
    CloneArgs args{};
    args.exitSignal = SIGCHLD;
    args.setTid = reinterpret_cast<uintptr_t>(ids);
    args.setTidSize = 1;
    const pid_t child = static_cast<pid_t>(syscall(SYS_clone3, &args, sizeof args));
    if (child == 0) {
        for (;;) pause();
    }
    return child;
}

// The first instance: the program's own channel, ending on "quit".
int RunFirstInstance(const QString& folder, int readyFd) {
    int argc = 1;
    char name[] = "first";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    InstanceChannel channel(folder);
    if (!channel.claim() || !channel.listen()) return kSceneFailed;
    QObject::connect(&channel, &InstanceChannel::quitRequested, &app, &QCoreApplication::quit);
    const char ready = 1;
    if (write(readyFd, &ready, 1) != 1) return kSceneFailed;
    return app.exec();
}

// Process 1 of the namespace: a first instance, then a second instance in
// destroy mode that reaches it, sends "quit" and ends it; in between the
// first instance's id goes to another process.
int PlayScene(const QString& folder) {
    int ready[2];
    if (pipe(ready) != 0) return kSceneFailed;
    const pid_t first = fork();
    if (first == 0) _exit(RunFirstInstance(folder, ready[1]));
    char byte = 0;
    if (first < 0 || read(ready[0], &byte, 1) != 1) return kSceneFailed;

    int argc = 1;
    char name[] = "second";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::optional<FirstInstance> reached = FirstInstance::Reach(folder);
    if (!reached || reached->pid() != first || !reached->send(InstanceRequest::Quit)) return kSceneFailed;
    int status = 0;
    if (waitpid(first, &status, 0) != first) return kSceneFailed;  // it took "quit" and ended
    const pid_t other = StartWithId(first);
    if (other != first) return kSceneFailed;

    reached->end(std::chrono::milliseconds(300));
    // The other process ends now, by the test's own signal unless a kill
    // came first: the first fatal signal is the one its status tells.
    kill(other, SIGTERM);
    if (waitpid(other, &status, 0) != other || !WIFSIGNALED(status)) return kSceneFailed;
    return WTERMSIG(status) == SIGTERM ? kOtherSurvived : kOtherKilled;
}

TEST(Destroy, EndsOnlyTheFirstInstanceNotAProcessThatGotItsIdLater) {
    testing::TempFolder folder;
    const QString path = QString::fromStdString(folder.path().string());
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const pid_t scene = fork();
    ASSERT_GE(scene, 0);
    if (scene == 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) _exit(kNoNamespaces);
        if (!WriteSmallFile("/proc/self/setgroups", "deny") ||
            !WriteSmallFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteSmallFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            _exit(kNoNamespaces);
        const pid_t init = fork();
        if (init == 0) _exit(PlayScene(path));
        int status = 0;
        if (init < 0 || waitpid(init, &status, 0) != init || !WIFEXITED(status)) _exit(kSceneFailed);
        _exit(WEXITSTATUS(status));
    }
    int status = 0;
    ASSERT_EQ(waitpid(scene, &status, 0), scene);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespaces) GTEST_SKIP() << "no user and process id namespaces here";
    EXPECT_EQ(WEXITSTATUS(status), kOtherSurvived) << "2: the scene could not be set up";
}

}  // namespace
}  // namespace varkel::app
