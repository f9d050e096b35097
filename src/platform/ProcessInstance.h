#pragma once

#include <memory>
#include <utility>

// A program-wide object that lives in one place. Tests replace it with set() or drop it
// with reset(); get() creates the default one on first use: T::makeDefault() when T has it
// (a layer's interface picks its backend there), else a T made with new.
template <class T> class ProcessInstance {
public:
    static T &get()
    {
        auto &p = slot();
        if (!p) {
            if constexpr (requires { T::makeDefault(); })
                p = T::makeDefault();
            else
                p = std::make_unique<T>();
        }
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
