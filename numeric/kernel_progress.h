#pragma once
// Progress of a long kernel. The kernels stay free of windows: the program
// installs hooks that show its progress dialog; without hooks nothing shows.

#include <cstdint>
#include <functional>
#include <string>

struct KernelProgressHooks {
    std::function<void(const std::string& message)> open;
    std::function<void(int percent)> setPosition;
    std::function<void()> close;
};

void SetKernelProgressHooks(KernelProgressHooks hooks);

// Opens the progress display for one run, moves it only when the percentage
// changes, and closes it when the scope ends.
class KernelProgressScope {
public:
    explicit KernelProgressScope(const std::string& message);
    ~KernelProgressScope();
    KernelProgressScope(const KernelProgressScope&) = delete;
    KernelProgressScope& operator=(const KernelProgressScope&) = delete;

    void Update(std::uint64_t done, std::uint64_t total);

private:
    int shown_ = -1;
};
