#pragma once

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <utility>

// Where a program-wide object lives. It is released with the application (main() and the
// tests drop what they installed before the application object goes). An exit() while the
// application object still exists (Xlib ends the process so when the X server is gone)
// leaves it to the end of the process: the Qt objects it holds would be torn down after
// Qt's own.
template <class T> struct ProcessSlot {
    std::unique_ptr<T> value;
    ProcessSlot() = default;
    ProcessSlot(const ProcessSlot &) = delete;
    ProcessSlot &operator=(const ProcessSlot &) = delete;
    ~ProcessSlot()
    {
        if (QCoreApplication::instance())
            leftAtExit = value.release();
    }
    static inline T *leftAtExit = nullptr;
};

// A program-wide object that lives in one place. The run configuration (src/app) installs
// the program's backends with set() or, for one that must open late, a factory; tests do
// the same or drop it with reset(). get() creates one on first use: by the factory when one
// is set, else T::makeDefault() when T has it, else a T made with new.
template <class T> class ProcessInstance {
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    static T &get()
    {
        auto &p = slot();
        if (!p) {
            if (factory())
                p = factory()();
            else if constexpr (requires { T::makeDefault(); })
                p = T::makeDefault();
            else
                p = std::make_unique<T>();
        }
        return *p;
    }
    static bool exists() { return static_cast<bool>(slot()); }
    static void set(std::unique_ptr<T> value) { slot() = std::move(value); }
    static void reset() { slot().reset(); }
    // How the next get() without an instance makes one; empty: the default.
    static void setFactory(Factory f) { factory() = std::move(f); }

private:
    static std::unique_ptr<T> &slot()
    {
        static ProcessSlot<T> p;
        return p.value;
    }
    static Factory &factory()
    {
        static Factory f;
        return f;
    }
};

// Installs an instance for one scope and drops it again (tests).
template <class T> class ScopedInstance {
public:
    template <class Impl> explicit ScopedInstance(std::unique_ptr<Impl> value) : m_raw(value.get())
    {
        ProcessInstance<T>::set(std::move(value));
    }
    ~ScopedInstance() { ProcessInstance<T>::reset(); }
    ScopedInstance(const ScopedInstance &) = delete;
    ScopedInstance &operator=(const ScopedInstance &) = delete;

    T *get() const { return m_raw; }

private:
    T *m_raw;
};
