#pragma once
// A program of the build started in the background, its output going to a file, stopped with a
// signal by the test (or at the end of the scope).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "support/PollUntil.h"

namespace TestSupport {

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile)
        : output_(outputFile) {
        // The pointers borrow the callers' strings, which outlive the spawn call; the list must
        // end in null.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in the order added, so descriptor 1 is already the file when 2 is made
        // a copy of it.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() {
        // SIGKILL cannot be caught, so the Wait after it is not held up by a child that ignores
        // signals.
        if (Running()) Signal(SIGKILL);
        Wait();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Running() {
        if (pid_ <= 0 || reaped_) return false;
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            status_ = status;
            return false;
        }
        return true;
    }
    void Signal(int sig) {
        if (pid_ > 0 && !reaped_) kill(pid_, sig);
    }
    // The exit status, or -1 when it ended by a signal.
    int Wait() {
        if (pid_ > 0 && !reaped_) {
            waitpid(pid_, &status_, 0);
            reaped_ = true;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    // After Wait: the signal that ended the process, 0 when it exited by itself.
    int TermSignal() const { return reaped_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
    std::string Output() const {
        std::ifstream in(output_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Waits (bounded) until the output holds the text.
    bool WaitForOutput(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto seen = [&] { return Output().find(text) != std::string::npos; };
        PollUntil([&] { return seen() || !Running(); }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); },
                  limit);
        return seen();
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string output_;
};

}  // namespace TestSupport
