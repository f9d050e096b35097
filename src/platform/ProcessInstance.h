#pragma once

#include <memory>

// A program-wide object that lives in one place. Tests replace it with set() or drop it
// with reset(); get() creates the default one on first use.
template <class T> class ProcessInstance {
public:
    static T &get()
    {
        auto &p = slot();
        if (!p)
            p = std::make_unique<T>();
        return *p;
    }
    static bool exists() { return static_cast<bool>(slot()); }
    static void set(std::unique_ptr<T> value) { slot() = std::move(value); }
    static void reset() { slot().reset(); }

private:
    static std::unique_ptr<T> &slot()
    {
        static std::unique_ptr<T> p;
        return p;
    }
};
