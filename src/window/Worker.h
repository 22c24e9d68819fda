#pragma once
// A task for Qt's global thread pool: runs its callable once; the pool deletes it afterwards.

#include <QRunnable>

#include <functional>
#include <utility>

class Worker : public QRunnable
{
public:
    explicit Worker(std::function<void()> fn) : fn_(std::move(fn)) { setAutoDelete(true); }
    void run() override { fn_(); }

private:
    std::function<void()> fn_;
};
